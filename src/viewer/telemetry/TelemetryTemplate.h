#pragma once

#include "viewer/runs/RaceViewerFrame.h"

#include <QtCore/QString>
#include <QtGui/QVector3D>

#include <cstdint>

namespace quenwick::viewer {

// What a telemetry template can show: the selected run's car at the viewer
// time, its tick and label, and the camera.
struct TelemetrySample {
    RaceViewerFrame frame;
    std::int64_t tick = 0;
    QString runLabel;
    QVector3D camera;
};

// Either the rendered text or the first error, never both.
struct TelemetryRendering {
    QString text;
    QString error;
};

// "{field}" or "{field:p}" (p = 0..6 decimals, 2 by default) is replaced by
// its value; "{{" and "}}" are literal braces. The template is the user's
// own text: any text gives a rendering or an error message.
TelemetryRendering RenderTelemetryTemplate(const QString& script, const TelemetrySample& sample);

const QString& DefaultTelemetryTemplate();

}  // namespace quenwick::viewer

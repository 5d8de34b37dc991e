#pragma once

#include "viewer/runs/RaceViewerRun.h"

#include <QtCore/QString>
#include <QtGui/QVector3D>

#include <cstdint>

namespace quenwick::viewer {

// The telemetry overlay: its template, kept in the settings, rendered for a
// run at a time.
class TelemetryOverlay {
public:
    // Reads the stored template; the default one without.
    TelemetryOverlay();

    const QString& script() const { return script_; }
    // True when it changed; the new template is stored.
    bool setScript(const QString& value);

    // The text, or "Telemetry: " and the template's first error. No run
    // renders the fields that need one empty.
    static QString Render(const QString& script, const RaceViewerRun* run, std::int64_t timeMs,
                          const QVector3D& cameraPosition);
    // Empty when the template renders.
    static QString ErrorOf(const QString& script, const RaceViewerRun* run, std::int64_t timeMs);

private:
    QString script_;
};

}  // namespace quenwick::viewer

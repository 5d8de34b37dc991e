// The telemetry overlay: the stored template and its rendering.
#include "viewer/controller/RaceViewerController.h"

#include "viewer/playback/FrameSampling.h"
#include "viewer/telemetry/TelemetryTemplate.h"

#include <QtCore/QSettings>

namespace quenwick::viewer {

namespace race_viewer_controller_telemetry_detail {

TelemetrySample SampleOf(const RaceViewerRun* run, std::int64_t timeMs, const QVector3D& camera)
{
    TelemetrySample sample;
    sample.camera = camera;
    if (!run) {
        return sample;
    }
    sample.runLabel = run->label;
    sample.frame = SampleTelemetryFrame(run->frames, timeMs);
    sample.tick = TickAtTime(run->frames.size(), timeMs);
    return sample;
}

}  // namespace race_viewer_controller_telemetry_detail

void RaceViewerController::setTelemetryScript(const QString& value)
{
    if (value == telemetryScript_) {
        return;
    }
    telemetryScript_ = value;
    QSettings().setValue(QStringLiteral("viewer/telemetryScript"), value);
    emit telemetryScriptChanged();
}

QString RaceViewerController::renderTelemetry(const QString& script, const QVector3D& cameraPosition) const
{
    const TelemetryRendering rendering = RenderTelemetryTemplate(
        script, race_viewer_controller_telemetry_detail::SampleOf(selectedRun(), timeMs_, cameraPosition));
    if (rendering.error.isEmpty()) {
        return rendering.text;
    }
    return QStringLiteral("Telemetry: %1").arg(rendering.error);
}

QString RaceViewerController::telemetryScriptError(const QString& script) const
{
    return RenderTelemetryTemplate(
               script, race_viewer_controller_telemetry_detail::SampleOf(selectedRun(), timeMs_, QVector3D()))
        .error;
}

}  // namespace quenwick::viewer

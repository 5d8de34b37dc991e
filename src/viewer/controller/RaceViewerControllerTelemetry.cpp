// The telemetry overlay: the stored template and its rendering.
#include "viewer/controller/RaceViewerController.h"

namespace quenwick::viewer {

void RaceViewerController::setTelemetryScript(const QString& value)
{
    if (telemetry_.setScript(value)) {
        emit telemetryScriptChanged();
    }
}

QString RaceViewerController::renderTelemetry(const QString& script, const QVector3D& cameraPosition) const
{
    // Renders the script passed in, not the one stored in telemetry_, so text that was not stored
    // can be rendered too, against the selected run at the current playback time.
    return TelemetryOverlay::Render(script, selectedRun(), playback_.timeMs(), cameraPosition);
}

QString RaceViewerController::telemetryScriptError(const QString& script) const
{
    return TelemetryOverlay::ErrorOf(script, selectedRun(), playback_.timeMs());
}

}  // namespace quenwick::viewer

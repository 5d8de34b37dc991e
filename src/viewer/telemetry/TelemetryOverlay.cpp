/*
 * Keeps the telemetry template in step with its stored setting and turns a template, a run and a
 * time into overlay text. Render and ErrorOf are static and take the script as an argument, so a
 * template can be tried out before setScript stores it. Both get their values through SampleOf.
 */
#include "viewer/telemetry/TelemetryOverlay.h"

#include "viewer/playback/FrameSampling.h"
#include "viewer/telemetry/TelemetryTemplate.h"

#include <QtCore/QSettings>

namespace quenwick::viewer {

namespace telemetry_overlay_detail {

const QString ScriptKey = QStringLiteral("viewer/telemetryScript");

TelemetrySample SampleOf(const RaceViewerRun* run, std::int64_t timeMs, const QVector3D& camera)
{
    TelemetrySample sample;
    sample.camera = camera;
    // Without a run only the camera is filled in; the tick stays 0 and the label empty.
    if (!run) {
        return sample;
    }
    sample.runLabel = run->label;
    sample.frame = SampleTelemetryFrame(run->frames, timeMs);
    sample.tick = TickAtTime(run->frames.size(), timeMs);
    return sample;
}

}  // namespace telemetry_overlay_detail

TelemetryOverlay::TelemetryOverlay()
    : script_(QSettings().value(telemetry_overlay_detail::ScriptKey, DefaultTelemetryTemplate()).toString())
{
}

bool TelemetryOverlay::setScript(const QString& value)
{
    // An unchanged template returns before the settings are written.
    if (value == script_) {
        return false;
    }
    script_ = value;
    QSettings().setValue(telemetry_overlay_detail::ScriptKey, value);
    return true;
}

QString TelemetryOverlay::Render(const QString& script, const RaceViewerRun* run, std::int64_t timeMs,
                                 const QVector3D& cameraPosition)
{
    const TelemetryRendering rendering =
        RenderTelemetryTemplate(script, telemetry_overlay_detail::SampleOf(run, timeMs, cameraPosition));
    if (rendering.error.isEmpty()) {
        return rendering.text;
    }
    return QStringLiteral("Telemetry: %1").arg(rendering.error);
}

QString TelemetryOverlay::ErrorOf(const QString& script, const RaceViewerRun* run, std::int64_t timeMs)
{
    // The camera position can be left at zero, because errors depend on the template's syntax and
    // field names and not on the values shown.
    return RenderTelemetryTemplate(script, telemetry_overlay_detail::SampleOf(run, timeMs, QVector3D())).error;
}

}  // namespace quenwick::viewer

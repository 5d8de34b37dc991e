/*
 * Expands a telemetry template in one pass from left to right. RenderTelemetryTemplate copies
 * plain characters and hands the text between braces to AppendField, which checks its form, looks
 * up the value in the sample and appends it formatted. Errors travel back as non-empty strings;
 * the first one stops the pass and discards the text built so far.
 */
#include "viewer/telemetry/TelemetryTemplate.h"

#include <QtCore/QRegularExpression>

#include <cmath>
#include <optional>
#include <variant>

namespace quenwick::viewer {

namespace telemetry_template_detail {

using FieldValue = std::variant<double, QString>;

// Answers a number or a text, and that type decides whether the field may take a precision. Names
// must match exactly, including case; an unknown one gives nullopt, which AppendField reports.
std::optional<FieldValue> FieldValueOf(const QString& name, const TelemetrySample& sample)
{
    const RaceViewerFrame& frame = sample.frame;
    // Integers become doubles as well, so they follow the same default of two decimals: 3 laps
    // show as "3.00" with {race.laps} and as "3" with {race.laps:0}.
    const auto number = [](auto value) { return std::optional<FieldValue>(static_cast<double>(value)); };
    if (name == u"camera.x") return number(sample.camera.x());
    if (name == u"camera.y") return number(sample.camera.y());
    if (name == u"camera.z") return number(sample.camera.z());
    if (name == u"car.x") return number(frame.position.x());
    if (name == u"car.y") return number(frame.position.y());
    if (name == u"car.z") return number(frame.position.z());
    if (name == u"car.velocity.x") return number(frame.linearSpeed.x());
    if (name == u"car.velocity.y") return number(frame.linearSpeed.y());
    if (name == u"car.velocity.z") return number(frame.linearSpeed.z());
    const float speed = std::hypot(frame.linearSpeed.x(), frame.linearSpeed.y(), frame.linearSpeed.z());
    if (name == u"car.speed") return number(speed);
    // The factor converts metres per second to kilometres per hour: 50 becomes 180.
    if (name == u"car.speedKph") return number(static_cast<double>(speed) * 3.6);
    if (name == u"input.accelerate") return number(frame.accelerate);
    if (name == u"input.brake") return number(frame.brake);
    if (name == u"input.steering") return number(frame.steering);
    if (name == u"race.checkpoints") return number(frame.checkpointsCollected);
    if (name == u"race.totalCheckpoints") return number(frame.checkpointsTotal);
    if (name == u"race.laps") return number(frame.completedLaps);
    if (name == u"race.totalLaps") return number(frame.totalLaps);
    // The flag is given as text, so {race.finished:0} is an error.
    if (name == u"race.finished") return FieldValue(frame.raceCompleted ? QStringLiteral("true") : QStringLiteral("false"));
    if (name == u"time.ms") return number(frame.timeMs);
    if (name == u"time.s") return number(static_cast<double>(frame.timeMs) / 1000.0);
    if (name == u"tick") return number(sample.tick);
    if (name == u"run.name") return FieldValue(sample.runLabel);
    return std::nullopt;
}

QString FormatNumber(double value, int precision)
{
    // Infinity and NaN have no decimals to round, so the precision is ignored for them.
    if (!std::isfinite(value)) {
        return QString::number(value, 'g', 6);
    }
    // A value that rounds to zero shows no minus sign.
    if (std::fabs(value) < 0.5 * std::pow(10.0, -precision)) {
        // At two decimals the limit is 0.005: -0.004 prints as "0.00", while -0.006 still prints
        // as "-0.01".
        value = 0.0;
    }
    return QString::number(value, 'f', precision);
}

const QRegularExpression& FieldPattern()
{
    // Group 1 is a name that starts with a letter, group 2 an optional single digit from 0 to 6.
    // "car.x:7" and an empty field don't match and are reported as invalid. Being static, the
    // pattern is built once.
    static const QRegularExpression pattern(QStringLiteral("^([A-Za-z][A-Za-z0-9.]*)(?::([0-6]))?$"));
    return pattern;
}

// Appends the field's text, or answers the error.
QString AppendField(const QString& field, const TelemetrySample& sample, QString& output)
{
    const QRegularExpressionMatch match = FieldPattern().match(field);
    if (!match.hasMatch()) {
        return QStringLiteral("Invalid telemetry field {%1}").arg(field);
    }
    const QString name = match.captured(1);
    const bool hasPrecision = match.hasCaptured(2) && !match.captured(2).isEmpty();
    const std::optional<FieldValue> value = FieldValueOf(name, sample);
    if (!value) {
        return QStringLiteral("Unknown telemetry field {%1}").arg(name);
    }
    if (const QString* text = std::get_if<QString>(&*value)) {
        // A precision on a text field is refused rather than ignored, so the user learns that it
        // has no effect.
        if (hasPrecision) {
            return QStringLiteral("Telemetry field {%1} does not accept precision").arg(name);
        }
        output += *text;
        // An empty string means success; the caller tests for exactly that.
        return {};
    }
    const int precision = hasPrecision ? match.captured(2).toInt() : 2;
    output += FormatNumber(std::get<double>(*value), precision);
    return {};
}

}  // namespace telemetry_template_detail

// Each turn of the loop either moves the index forward or leaves the loop, so the pass ends for
// any input, and an empty script gives empty text.
TelemetryRendering RenderTelemetryTemplate(const QString& script, const TelemetrySample& sample)
{
    TelemetryRendering rendering;
    const qsizetype length = script.size();
    qsizetype index = 0;
    while (index < length) {
        const QChar character = script.at(index);
        // Doubled braces are tested before single ones, which lets a literal brace touch a field:
        // at tick 7, "{{{tick:0}}}" gives "{7}".
        const bool pairFollows = index + 1 < length && script.at(index + 1) == character;
        if ((character == u'{' || character == u'}') && pairFollows) {
            rendering.text += character;
            index += 2;
            continue;
        }
        if (character == u'}') {
            // Positions in messages count from 1, while the index counts from 0.
            rendering.error = QStringLiteral("Unexpected '}' at character %1").arg(index + 1);
            break;
        }
        if (character != u'{') {
            rendering.text += character;
            ++index;
            continue;
        }
        // A field ends at the first closing brace, so fields can't nest: "{a{b}" passes "a{b" on,
        // which is then rejected as invalid.
        const qsizetype close = script.indexOf(u'}', index + 1);
        if (close < 0) {
            rendering.error = QStringLiteral("Unclosed '{' at character %1").arg(index + 1);
            break;
        }
        rendering.error =
            telemetry_template_detail::AppendField(script.mid(index + 1, close - index - 1), sample, rendering.text);
        if (!rendering.error.isEmpty()) {
            break;
        }
        index = close + 1;
    }
    // Text before the failing field has already been appended, so it is cleared to keep text and
    // error from both being set.
    if (!rendering.error.isEmpty()) {
        rendering.text.clear();
    }
    return rendering;
}

const QString& DefaultTelemetryTemplate()
{
    // The default uses camera fields only, so it shows real values even when no run is selected.
    static const QString script =
        QStringLiteral("Camera pos: X {camera.x:2}   Y {camera.y:2}   Z {camera.z:2}");
    return script;
}

}  // namespace quenwick::viewer

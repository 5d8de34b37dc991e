/*
 * Turns the text of one LLDB answer into a ProcessedDebuggerOutput. ProcessDebuggerOutput walks
 * the raw answer line by line and sorts worker state lines into frames, worker error lines into
 * errors and, when asked, variable lines into variables. It then reads the debug print block and
 * the stop location from the whole answer, as the caller's arguments request. The functions share
 * no changing state: the patterns are constant and built on first use, and each call fills its own
 * result. inlineValues and textRevision keep their defaults here.
 */
#include "viewer/debugger/DebuggerOutput.h"

#include "viewer/debugger/DebuggerText.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>

#include <algorithm>

namespace quenwick::viewer {

namespace debugger_output_detail {

// The trailing space belongs to the marker, so cutting off the marker's length leaves the JSON
// text alone.
const QString kStateMarker = QStringLiteral("@QUENWICK_STATE ");
const QString kErrorMarker = QStringLiteral("@QUENWICK_ERROR ");
const QString kTickBoundaryFunction = QStringLiteral("quenwick_debugger_tick_boundary");

const QRegularExpression& ErrorPattern()
{
    // The colon matters: "Error: no process" matches in any letter case, while "0 errors" does
    // not.
    static const QRegularExpression pattern(
        QStringLiteral(R"((error:|Errors occurred while evaluating|<user expression [^>]*>:\d+:\d+: error:))"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& FrameVariablePattern()
{
    // Captures type, name and value in that order. "(int) speed = 42" gives "int", "speed" and
    // "42"; a line without spaces around the equals sign does not match.
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*\(([^)]*)\)\s+([^\s=]+)\s+=\s+(.*)$)"));
    return pattern;
}

const QRegularExpression& SourceLocationPattern()
{
    // Captures path and line and drops an optional column: "at src/main.cpp:42:7" gives
    // "src/main.cpp" and "42". The multiline option lets the end anchor match at every line end,
    // not just at the end of the answer.
    static const QRegularExpression pattern(QStringLiteral(R"(\bat (.+?):(\d+)(?::\d+)?\s*$)"),
                                            QRegularExpression::MultilineOption);
    return pattern;
}

qint64 Integer64(const QJsonObject& state, const QString& key)
{
    // The number passes through a double, which holds whole numbers exactly up to 2^53. A missing
    // key or a value that is not a number gives 0.
    return qint64(state.value(key).toDouble());
}

int Integer(const QJsonObject& state, const QString& key)
{
    return state.value(key).toInt();
}

QStringList DebugPrintLines(const QString& answer, const QString& token)
{
    QString text = answer;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.remove(QLatin1Char('\r'));
    const QString begin = DebugPrintBeginMarker(token);
    // The last begin marker counts, so an earlier one in the same answer is skipped. The end
    // marker is searched only after it, and without both markers the result is empty.
    const qsizetype beginAt = text.lastIndexOf(begin);
    if (beginAt < 0) {
        return {};
    }
    const qsizetype contentAt = beginAt + begin.size();
    const qsizetype endAt = text.indexOf(DebugPrintEndMarker(token), contentAt);
    if (endAt < 0) {
        return {};
    }
    QString content = text.mid(contentAt, endAt - contentAt);
    // Drops the line break that follows the begin marker; the one before the end marker is handled
    // after the split. Content "\na\n\nb\n" gives "a", "" and "b", so blank lines that were
    // printed survive.
    if (content.startsWith(QLatin1Char('\n'))) {
        content.remove(0, 1);
    }
    QStringList lines = content.split(QLatin1Char('\n'));
    // Splitting an empty text still gives one empty element, so last() is valid here and an empty
    // block ends as an empty list.
    if (lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

// Only the stop's own frame line counts: the source lines LLDB prints around
// a stop may name the function too.
bool StopsAtTickBoundary(const QString& answer)
{
    for (const QStringView line : QStringView(answer).split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("frame #0:")) && line.contains(kTickBoundaryFunction)) {
            return true;
        }
    }
    return false;
}

}  // namespace debugger_output_detail

bool HoldsDebuggerError(const QString& text)
{
    return debugger_output_detail::ErrorPattern().match(text).hasMatch();
}

QString DebugPrintBeginMarker(const QString& token)
{
    return QStringLiteral("@QUENWICK_DEBUG_PRINT_BEGIN_%1@").arg(token);
}

QString DebugPrintEndMarker(const QString& token)
{
    return QStringLiteral("@QUENWICK_DEBUG_PRINT_END_%1@").arg(token);
}

// Missing fields become 0, false or an empty list, so these keys are present in every frame;
// finishTimeMs is the exception.
QVariantMap StateFrameFromJson(const QJsonObject& state)
{
    using namespace debugger_output_detail;
    QVariantMap frame{
        {QStringLiteral("tick"), Integer64(state, QStringLiteral("tick"))},
        {QStringLiteral("timeMs"), Integer64(state, QStringLiteral("timeMs"))},
        {QStringLiteral("horizonMs"), Integer64(state, QStringLiteral("horizonMs"))},
        {QStringLiteral("accelerate"), state.value(QStringLiteral("accelerate")).toDouble()},
        {QStringLiteral("brake"), state.value(QStringLiteral("brake")).toDouble()},
        {QStringLiteral("steering"), state.value(QStringLiteral("steering")).toDouble()},
        {QStringLiteral("checkpointsCollected"), Integer(state, QStringLiteral("checkpointsCollected"))},
        {QStringLiteral("checkpointsTotal"), Integer(state, QStringLiteral("checkpointsTotal"))},
        {QStringLiteral("completedLaps"), Integer(state, QStringLiteral("completedLaps"))},
        {QStringLiteral("totalLaps"), Integer(state, QStringLiteral("totalLaps"))},
        {QStringLiteral("raceCompleted"), state.value(QStringLiteral("raceCompleted")).toBool()},
    };
    for (const QString& key : {QStringLiteral("position"), QStringLiteral("rotation"), QStringLiteral("linearSpeed"),
                               QStringLiteral("angularSpeed"), QStringLiteral("force"), QStringLiteral("torque")}) {
        frame.insert(key, JsonNumberList(state.value(key)));
    }
    const QJsonValue finish = state.value(QStringLiteral("finishTimeMs"));
    // The key is left out unless the value is a number, so a reader can tell an absent finish time
    // from one of 0.
    if (finish.isDouble()) {
        frame.insert(QStringLiteral("finishTimeMs"), qint64(finish.toDouble()));
    }
    return frame;
}

ProcessedDebuggerOutput ProcessDebuggerOutput(const QString& answer, bool isFrameVariables, bool isExecution,
                                              const QString& debugPrintId)
{
    using namespace debugger_output_detail;
    ProcessedDebuggerOutput output;
    output.rawText = answer;
    output.cleanText = CleanDebuggerText(answer);
    // The error test reads the cleaned text, so an error word in a line that CleanDebuggerText
    // drops does not set the flag.
    output.hasError = HoldsDebuggerError(output.cleanText);

    for (QString line : answer.split(QLatin1Char('\n'))) {
        // The loop variable is a copy, so removing the carriage return leaves rawText untouched.
        line.remove(QLatin1Char('\r'));
        // A marker counts only at the very start of a line. A state line that cannot be parsed
        // adds an error and the loop goes on, so the later frames are still read.
        if (line.startsWith(kStateMarker)) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(line.mid(kStateMarker.size()).toUtf8(), &error);
            if (error.error == QJsonParseError::NoError && document.isObject()) {
                output.frames.push_back(StateFrameFromJson(document.object()));
            } else {
                output.errors.push_back(QStringLiteral("Reference worker emitted an invalid state."));
            }
        } else if (line.startsWith(kErrorMarker)) {
            // Unreadable JSON gives an empty object here, whose missing message leads to the
            // general text below instead of losing the error.
            const QJsonValue message =
                QJsonDocument::fromJson(line.mid(kErrorMarker.size()).toUtf8()).object().value(QStringLiteral("message"));
            output.errors.push_back(message.isString() ? message.toString() : QStringLiteral("Reference worker failed."));
        } else if (isFrameVariables && output.variables.size() < kMaximumFrameVariables) {
            const QRegularExpressionMatch match = FrameVariablePattern().match(line);
            if (match.hasMatch()) {
                output.variables.push_back(QVariantMap{
                    {QStringLiteral("name"), match.captured(2)},
                    {QStringLiteral("value"), match.captured(3).trimmed()},
                    {QStringLiteral("type"), match.captured(1).trimmed()},
                });
            }
        }
    }

    if (!debugPrintId.isEmpty()) {
        output.debugPrintLines = DebugPrintLines(answer, debugPrintId);
    }
    if (isFrameVariables) {
        // Names compare by character code, so "Zeta" comes before "alpha". The sort is not stable,
        // so variables with equal names may end up in either order.
        std::sort(output.variables.begin(), output.variables.end(), [](const QVariant& left, const QVariant& right) {
            return left.toMap().value(QStringLiteral("name")).toString() <
                   right.toMap().value(QStringLiteral("name")).toString();
        });
    }
    if (isExecution) {
        output.atTickBoundary = StopsAtTickBoundary(answer);
        // The last location in the answer wins. Without a match, last stays empty and stopFile and
        // stopLine keep their defaults of an empty text and -1.
        QRegularExpressionMatchIterator matches = SourceLocationPattern().globalMatch(answer);
        QRegularExpressionMatch last;
        while (matches.hasNext()) {
            last = matches.next();
        }
        if (last.hasMatch()) {
            output.stopFile = QDir::cleanPath(last.captured(1).trimmed());
            output.stopLine = last.captured(2).toInt();
        }
    }
    return output;
}

}  // namespace quenwick::viewer

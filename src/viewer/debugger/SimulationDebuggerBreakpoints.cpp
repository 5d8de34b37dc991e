// Breakpoints: the user's, persisted by location key, and the native ones
// LLDB holds for them and for the lines whose edits need a stop; resolving
// a breakpoint that LLDB places elsewhere or not at all.
#include "viewer/debugger/SimulationDebuggerModel.h"

#include "viewer/debugger/DebuggerText.h"
#include "viewer/debugger/SourceHighlighter.h"
#include "viewer/debugger/SourceTree.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>

#include <algorithm>

namespace quenwick::viewer {

namespace simulation_debugger_breakpoints_detail {

const QString kBreakpointsKey = QStringLiteral("simulationDebugger/breakpointsV1");

// Captures LLDB's number for the breakpoint: 3 from "Breakpoint 3: where = ...". Later deletions
// need it.
const QRegularExpression& BreakpointNumberPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(\bBreakpoint\s+(\d+):)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& ResolvedLocationPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(\bat\s+(.+?):(\d+)(?::\d+)?(?:\s|,|$))"));
    return pattern;
}

// Matches only a numeric count, so "Breakpoint 3: 2 locations." gives 2, while "no locations"
// gives no match.
const QRegularExpression& LocationCountPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(\bBreakpoint\s+\d+:\s+(\d+)\s+locations?\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

}  // namespace simulation_debugger_breakpoints_detail

// Flips the breakpoint of a displayed row, counted from 1. It is stored by row id rather than by
// number, so it stays with its row when lines are inserted or deleted above. Without an active
// session the change is only saved; with one, the native breakpoints are synchronised too.
bool SimulationDebuggerModel::toggleBreakpoint(const QString& path, int lineNumber)
{
    SourceFile* file = findFile(path);
    if (file == nullptr || lineNumber < 1 || lineNumber > file->RowCount()) {
        return false;
    }
    const qint64 lineId = file->lineIds[lineNumber - 1];
    const bool removed = file->breakpointLineIds.remove(lineId);
    if (!removed) {
        file->breakpointLineIds.insert(lineId);
        // The native line counts as executable from the request on, before LLDB has answered.
        file->executableNativeLines.insert(file->nativeLineNumbers[lineNumber - 1]);
    }
    saveBreakpoints();
    if (active_) {
        syncNativeBreakpoints(*file);
        // The synchronisation only queues commands; a worker that is running must first stop
        // before LLDB can take them.
        interruptRunningCommand();
    }
    emit filesChanged();
    if (path == selectedFilePath_) {
        emit linesChanged();
    }
    setStatus((removed ? QStringLiteral("Breakpoint removed from %1:%2.") : QStringLiteral("Breakpoint requested at %1:%2."))
                  .arg(LastPathSegment(path))
                  .arg(lineNumber));
    return true;
}

void SimulationDebuggerModel::interruptRunningCommand()
{
    // Only Run and Continue are interrupted, and only while their answer is still awaited; other
    // commands are left to finish.
    if (running_ && awaitingAnswer_ && !answerPending_ &&
        (currentCommand_.kind == DebuggerCommandKind::Run || currentCommand_.kind == DebuggerCommandKind::Continue)) {
        interruptRequested_ = true;
        // Byte 3 is Ctrl-C on LLDB's terminal.
        lldb_.write("\x03");
    }
}

// Several rows can share one native line, since an inserted row takes the number of the embedded
// line below it. The line is therefore wanted as soon as one of those rows has a breakpoint or a
// live edit.
bool SimulationDebuggerModel::nativeLineWanted(const SourceFile& file, int nativeLine) const
{
    for (int row = 0; row < file.RowCount(); ++row) {
        if (file.nativeLineNumbers[row] == nativeLine &&
            (file.breakpointLineIds.contains(file.lineIds[row]) || file.liveEdits.contains(file.lineIds[row]))) {
            return true;
        }
    }
    // A deleted line has no row left to find, so it is looked up by its number. It needs a stop
    // only if it held code that must be skipped.
    const auto deleted = file.deletedLines.constFind(nativeLine);
    return deleted != file.deletedLines.cend() && deleted->executable;
}

// Saves native line numbers, not displayed ones, because inserted and deleted rows shift the
// display while the built source stays the same.
void SimulationDebuggerModel::saveBreakpoints() const
{
    QStringList keys;
    for (const SourceFile& file : files_) {
        for (const qint64 lineId : file.breakpointLineIds) {
            const int row = file.RowOf(lineId);
            if (row >= 0 && file.nativeLineNumbers[row] >= 1) {
                keys.push_back(LocationKey(file.path, file.nativeLineNumbers[row]));
            }
        }
    }
    // Set order is arbitrary; sorting makes the stored list the same for the same breakpoints.
    keys.sort();
    QSettings().setValue(simulation_debugger_breakpoints_detail::kBreakpointsKey, keys);
}

// Puts saved breakpoints back on their rows. Keys that cannot be placed are passed over, and since
// saveBreakpoints writes only what the files hold, they drop out of the settings at the next save.
void SimulationDebuggerModel::restoreBreakpoints()
{
    const QStringList keys = QSettings().value(simulation_debugger_breakpoints_detail::kBreakpointsKey).toStringList();
    for (const QString& key : keys) {
        // Splitting at the last colon keeps a path that itself contains colons whole.
        const qsizetype colon = key.lastIndexOf(QLatin1Char(':'));
        bool isNumber = false;
        // Without a colon isNumber stays false, so such a key is skipped by the same test as a
        // malformed number.
        const int line = colon >= 0 ? key.mid(colon + 1).toInt(&isNumber) : 0;
        if (!isNumber || line < 1) {
            continue;
        }
        SourceFile* file = findFile(colon > 0 ? key.left(colon) : QString());
        if (file == nullptr) {
            continue;
        }
        const int displayLine = DisplayLineOfNativeLine(*file, line);
        // The row found must show exactly this embedded line; an inserted row that merely shares
        // its native number does not count.
        if (displayLine < 1 || file->embeddedLineNumbers[displayLine - 1] != line) {
            continue;
        }
        file->breakpointLineIds.insert(file->lineIds[displayLine - 1]);
        file->executableNativeLines.insert(line);
    }
}

// Brings LLDB's breakpoints for one file into line with the rows: it collects the wanted native
// lines, deletes requested breakpoints that are no longer wanted, then requests the rest. It can
// be called after any change, because lines already requested are not sent again.
void SimulationDebuggerModel::syncNativeBreakpoints(SourceFile& file)
{
    QList<int> wanted;
    for (int row = 0; row < file.RowCount(); ++row) {
        const int native = file.nativeLineNumbers[row];
        if (native >= 1 && !wanted.contains(native) && nativeLineWanted(file, native)) {
            wanted.push_back(native);
        }
    }
    for (auto deleted = file.deletedLines.cbegin(); deleted != file.deletedLines.cend(); ++deleted) {
        if (deleted.key() >= 1 && deleted->executable && !wanted.contains(deleted.key())) {
            wanted.push_back(deleted.key());
        }
    }

    const QString prefix = file.path + QLatin1Char(':');
    // The loop walks a copy because it removes keys from the member on the way.
    const QSet<QString> keys = pendingBreakpointKeys_;
    for (const QString& key : keys) {
        if (!key.startsWith(prefix)) {
            continue;
        }
        bool isNumber = false;
        const int native = key.mid(prefix.size()).toInt(&isNumber);
        // A remainder that is not a number means the key is not one of this file's lines.
        if (!isNumber || wanted.contains(native)) {
            continue;
        }
        // The key goes even if LLDB has not yet given a number. No deletion can be sent in that
        // case; handleBreakpointSetAnswer then finds the line unwanted and deletes the breakpoint
        // by the number in the answer.
        pendingBreakpointKeys_.remove(key);
        const auto id = breakpointIdsByKey_.constFind(key);
        if (id != breakpointIdsByKey_.cend()) {
            // The number is copied first, since erasing ends the iterator's validity.
            const int number = id.value();
            breakpointIdsByKey_.erase(id);
            if (number >= 1) {
                enqueueCommand(DebuggerCommandKind::DeleteBreakpoint, QStringLiteral("breakpoint delete %1").arg(number),
                               key, number);
            }
        }
    }
    std::sort(wanted.begin(), wanted.end());
    for (const int native : wanted) {
        requestNativeBreakpoint(file, native);
    }
}

void SimulationDebuggerModel::requestNativeBreakpoint(SourceFile& file, int nativeLine)
{
    if (!active_) {
        return;
    }
    const QString key = LocationKey(file.path, nativeLine);
    // The set holds keys that are awaiting an answer as well as those already placed, so either
    // state prevents a second request.
    if (pendingBreakpointKeys_.contains(key)) {
        return;
    }
    pendingBreakpointKeys_.insert(key);
    file.executableNativeLines.insert(nativeLine);
    // The command carries path and native line, from which handleBreakpointSetAnswer rebuilds the
    // key.
    enqueueCommand(DebuggerCommandKind::SetBreakpoint,
                   QStringLiteral("breakpoint set --file %1 --line %2").arg(LldbQuoted(file.nativePath)).arg(nativeLine),
                   file.path, nativeLine);
}

// Returns the line of the first location in the answer that belongs to this file, or -1 if there
// is none.
int SimulationDebuggerModel::resolvedLineOf(const SourceFile& file, const QString& answer) const
{
    using namespace simulation_debugger_breakpoints_detail;
    const QString fileName = LastPathSegment(file.path);
    QRegularExpressionMatchIterator matches = ResolvedLocationPattern().globalMatch(answer);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString reported = match.captured(1);
        // A path that cannot be mapped to a known file still counts if its file name is the same.
        if (MapDebuggerPath(CleanDebuggerPath(reported), tools_.workerSourceRoot, files_) == file.path ||
            QFileInfo(reported).fileName() == fileName) {
            return match.captured(2).toInt();
        }
    }
    return -1;
}

bool SimulationDebuggerModel::removeBreakpointsAtNativeLine(SourceFile& file, int nativeLine)
{
    bool removed = false;
    for (int row = 0; row < file.RowCount(); ++row) {
        if (file.nativeLineNumbers[row] == nativeLine) {
            // The removal stands before the || on purpose: the other way round, it would be
            // skipped for further rows once one had succeeded.
            removed = file.breakpointLineIds.remove(file.lineIds[row]) || removed;
        }
    }
    return removed;
}

void SimulationDebuggerModel::reportUnresolvedBreakpoint(int nativeLine, const QString& answer)
{
    editError_ = QStringLiteral("Line %1 has no executable debugger location.").arg(nativeLine);
    const QString details = CleanDebuggerText(answer);
    if (!details.isEmpty()) {
        editError_ += QLatin1Char('\n') + details;
    }
    emit linesChanged();
    setStatus(QStringLiteral("Breakpoint could not be resolved."));
}

// Sorts the answer into three cases: placed and still wanted, possibly on another line; placed but
// no longer wanted; and not placed at all. In the last case attached code is moved to the next
// code line, and a plain breakpoint is looked up in the debug information.
void SimulationDebuggerModel::handleBreakpointSetAnswer(const DebuggerCommand& command,
                                                        const ProcessedDebuggerOutput& output)
{
    using namespace simulation_debugger_breakpoints_detail;
    const QString& path = command.subject;
    const int requested = command.number;
    const QString key = LocationKey(path, requested);
    const QString& answer = output.rawText;
    SourceFile* file = findFile(path);
    if (file == nullptr) {
        pendingBreakpointKeys_.remove(key);
        return;
    }

    const QRegularExpressionMatch numberMatch = BreakpointNumberPattern().match(answer);
    // Zero stands for an answer without a breakpoint number, so there is nothing to delete later.
    const int number = numberMatch.hasMatch() ? numberMatch.captured(1).toInt() : 0;
    int resolved = resolvedLineOf(*file, answer);
    bool failed = false;
    if (resolved < 1) {
        // An answer that gives just a count, such as "Breakpoint 2: 3 locations.", names no line;
        // the requested one is then taken as resolved.
        const QRegularExpressionMatch locations = LocationCountPattern().match(answer);
        if (locations.hasMatch() && locations.captured(1).toInt() >= 1 && requested >= 1) {
            resolved = requested;
        } else {
            failed = true;
        }
    }
    failed = failed || answer.contains(QStringLiteral("no locations (pending)"), Qt::CaseInsensitive) ||
             answer.contains(QStringLiteral("Unable to resolve breakpoint"), Qt::CaseInsensitive) ||
             HoldsDebuggerError(answer);
    // Asked now rather than at the request, because the rows may have changed while the command
    // was under way.
    const bool wanted = nativeLineWanted(*file, requested);
    const QString fileName = LastPathSegment(path);

    if (!failed && wanted) {
        if (number > 0) {
            breakpointIdsByKey_.insert(key, number);
        }
        file->executableNativeLines.insert(resolved);
        // The key is already registered under this line, so nothing has to move.
        if (resolved == requested) {
            return;
        }
        QList<qint64> noted;
        for (int row = 0; row < file->RowCount(); ++row) {
            if (file->nativeLineNumbers[row] == requested) {
                if (file->breakpointLineIds.contains(file->lineIds[row])) {
                    noted.push_back(file->lineIds[row]);
                }
                file->nativeLineNumbers[row] = resolved;
            }
        }
        for (const qint64 lineId : noted) {
            file->breakpointLineIds.remove(lineId);
        }
        if (!noted.isEmpty() && resolved >= 1) {
            const int displayLine = DisplayLineOfNativeLine(*file, resolved);
            if (displayLine >= 1) {
                file->breakpointLineIds.insert(file->lineIds[displayLine - 1]);
            }
        }
        const auto deleted = file->deletedLines.constFind(requested);
        if (deleted != file->deletedLines.cend()) {
            // The change is copied before its entry is erased.
            const QueuedChange moved = deleted.value();
            file->deletedLines.erase(deleted);
            const auto existing = file->deletedLines.constFind(resolved);
            // If both lines have a deletion, the one due at the earlier tick stays: a moved change
            // for tick 5 replaces one for tick 7, but not the reverse.
            if (existing == file->deletedLines.cend() || existing->tick > moved.tick) {
                file->deletedLines.insert(resolved, moved);
            }
        }
        // The registration moves to the resolved line; otherwise the next synchronisation would
        // request that line again and could not delete this breakpoint by its key.
        pendingBreakpointKeys_.remove(key);
        breakpointIdsByKey_.remove(key);
        const QString resolvedKey = LocationKey(path, resolved);
        pendingBreakpointKeys_.insert(resolvedKey);
        if (number > 0) {
            breakpointIdsByKey_.insert(resolvedKey, number);
        }
        if (!noted.isEmpty()) {
            saveBreakpoints();
            emit filesChanged();
        }
        emit linesChanged();
        // Moves made only for live edits or deletions are not reported as breakpoint moves.
        if (!noted.isEmpty()) {
            setStatus(QStringLiteral("Breakpoint moved to executable line %1 in %2.").arg(resolved).arg(fileName));
        }
        return;
    }
    if (!failed) {
        // The wish ended while the command was under way. Releasing the key lets the line be
        // requested again later.
        pendingBreakpointKeys_.remove(key);
        if (number > 0) {
            enqueueCommand(DebuggerCommandKind::DeleteBreakpoint, QStringLiteral("breakpoint delete %1").arg(number), key,
                           number);
        }
        return;
    }

    pendingBreakpointKeys_.remove(key);
    breakpointIdsByKey_.remove(key);
    // LLDB can number a breakpoint that has no location, so a failed one must also be deleted.
    if (number > 0) {
        enqueueCommand(DebuggerCommandKind::DeleteBreakpoint, QStringLiteral("breakpoint delete %1").arg(number), key,
                       number);
    }
    // Tells whether an edit or a deleted code line depends on a stop here; such changes cannot
    // simply be dropped like a breakpoint.
    bool codeAttached = false;
    const auto deleted = file->deletedLines.constFind(requested);
    codeAttached = deleted != file->deletedLines.cend() && deleted->executable;
    for (int row = 0; row < file->RowCount() && !codeAttached; ++row) {
        codeAttached = file->nativeLineNumbers[row] == requested && file->liveEdits.contains(file->lineIds[row]);
    }
    // The next embedded line below that holds code, or 0 if there is none.
    int boundary = 0;
    for (int line = requested + 1; line <= file->embeddedLines.size(); ++line) {
        if (IsCodeLine(file->embeddedLines[line - 1])) {
            boundary = line;
            break;
        }
    }
    // If 10 fails, 11 is blank and 12 holds code, everything attached to 10 moves to 12 and the
    // synchronisation requests that. Should 12 fail as well, the same step moves further down; the
    // boundary lies below the failed line each time, so this ends at the last code line.
    if (codeAttached && boundary > 0) {
        bool breakpointMoved = false;
        for (int row = 0; row < file->RowCount(); ++row) {
            if (file->nativeLineNumbers[row] == requested) {
                file->nativeLineNumbers[row] = boundary;
                breakpointMoved = breakpointMoved || file->breakpointLineIds.contains(file->lineIds[row]);
            }
        }
        const auto moving = file->deletedLines.constFind(requested);
        if (moving != file->deletedLines.cend()) {
            const QueuedChange moved = moving.value();
            file->deletedLines.erase(moving);
            file->deletedLines.insert(boundary, moved);
        }
        if (breakpointMoved) {
            saveBreakpoints();
            emit filesChanged();
        }
        editError_ = QString();
        // Must follow the renumbering, since the wanted lines are read from the rows and the
        // deletions.
        syncNativeBreakpoints(*file);
        emit linesChanged();
        setStatus(QStringLiteral("Inserted code mapped to the next native source boundary at %1:%2.")
                      .arg(fileName)
                      .arg(boundary));
    } else if (wanted) {
        // Asks the debug information where the code for this line lies; handleLineLookupAnswer
        // decides what becomes of the breakpoint.
        enqueueCommand(DebuggerCommandKind::LookupLine,
                       QStringLiteral("image lookup -v -f %1 -l %2").arg(LldbQuoted(file->nativePath)).arg(requested),
                       path, requested);
        setStatus(QStringLiteral("Resolving breakpoint to native source code in %1.").arg(fileName));
    } else {
        if (removeBreakpointsAtNativeLine(*file, requested)) {
            saveBreakpoints();
            emit filesChanged();
        }
        reportUnresolvedBreakpoint(requested, answer);
    }
}

void SimulationDebuggerModel::handleLineLookupAnswer(const DebuggerCommand& command,
                                                     const ProcessedDebuggerOutput& output)
{
    const int requested = command.number;
    SourceFile* file = findFile(command.subject);
    // The breakpoint may have been taken away while the lookup was under way.
    if (file == nullptr || !nativeLineWanted(*file, requested)) {
        return;
    }
    const int resolved = resolvedLineOf(*file, output.rawText);
    const int displayLine = resolved >= 1 ? DisplayLineOfNativeLine(*file, resolved) : -1;
    // The requested line itself has already failed, so only a different line that has a row is of
    // use.
    if (resolved >= 1 && displayLine >= 1 && resolved != requested) {
        if (removeBreakpointsAtNativeLine(*file, requested)) {
            file->breakpointLineIds.insert(file->lineIds[displayLine - 1]);
            file->executableNativeLines.insert(resolved);
            editError_ = QString();
            saveBreakpoints();
            emit filesChanged();
            emit linesChanged();
            // This sends the actual request for the new line; the lookup only found it.
            syncNativeBreakpoints(*file);
            setStatus(QStringLiteral("Breakpoint moved to executable line %1 in %2.")
                          .arg(resolved)
                          .arg(LastPathSegment(file->path)));
        }
        return;
    }
    // With no usable location the breakpoints on the line are given up and LLDB's answer is shown
    // as the reason.
    removeBreakpointsAtNativeLine(*file, requested);
    saveBreakpoints();
    emit filesChanged();
    reportUnresolvedBreakpoint(requested, output.rawText);
}

void SimulationDebuggerModel::handleBreakpointDeleteAnswer(const DebuggerCommand& command,
                                                           const ProcessedDebuggerOutput& output)
{
    if (!output.hasError) {
        return;
    }
    // The key was dropped when the deletion was queued. Putting it back with its number keeps the
    // record true to LLDB, and a later synchronisation will try the deletion again if the line is
    // still unwanted.
    pendingBreakpointKeys_.insert(command.subject);
    breakpointIdsByKey_.insert(command.subject, command.number);
    editError_ = QStringLiteral("Could not remove native breakpoint %1: %2").arg(command.number).arg(output.cleanText);
    emit linesChanged();
}

}  // namespace quenwick::viewer

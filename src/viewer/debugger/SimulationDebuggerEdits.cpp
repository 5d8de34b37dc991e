// Live edits: rows changed, inserted and deleted in memory, queued for a
// tick, and evaluated by LLDB in the stopped worker when it reaches their
// native line; what the evaluated statements print.
#include "viewer/debugger/SimulationDebuggerModel.h"

#include "viewer/debugger/DebuggerText.h"
#include "viewer/debugger/LiveStatement.h"
#include "viewer/debugger/SourceHighlighter.h"

#include <QtCore/QUuid>

namespace quenwick::viewer {

namespace simulation_debugger_edits_detail {

constexpr qsizetype kDebugOutputLimit = 10000;

}  // namespace simulation_debugger_edits_detail

// A location already visited has had its turn, so a change there waits for the next tick. At tick
// 7 a visited line gets 8 and an unvisited one 7; executeNextDueEdit runs only edits whose tick
// has been reached.
qint64 SimulationDebuggerModel::tickOfChange(const SourceFile& file, int nativeLine) const
{
    const bool visited = active_ && visitedLocations_.contains(LocationKey(file.path, nativeLine));
    return visited ? executionTick_ + 1 : executionTick_;
}

// Translates the native stop line into a displayed row again. It has to run after rows were
// inserted or removed, because those shift the display but not the native line.
void SimulationDebuggerModel::recomputeActiveLine(const SourceFile& file)
{
    if (file.path == activeFilePath_) {
        activeLine_ = activeNativeLine_ < 1 ? -1 : DisplayLineOfNativeLine(file, activeNativeLine_);
    }
}

// The list, its cursor and both flags describe one pass over the due edits and are reset together;
// a cursor left behind would skip ids of the next pass.
void SimulationDebuggerModel::clearPendingEdits()
{
    pendingEditLineIds_.clear();
    pendingEditCursor_ = 0;
    applyingEdits_ = false;
    skipOriginalStatement_ = false;
}

bool SimulationDebuggerModel::updateLine(int lineNumber, const QString& text)
{
    SourceFile* file = selectedFile();
    if (file == nullptr || lineNumber < 1 || lineNumber > file->RowCount()) {
        return false;
    }
    // One row stands for one line in the parallel row lists, and a line break would also end the
    // command sent to LLDB.
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        editError_ = QStringLiteral("A live edit must contain exactly one source line.");
        emit linesChanged();
        return false;
    }
    // Sent to LLDB's terminal, such a byte would interrupt or end it.
    if (HoldsTerminalControlCharacter(text)) {
        editError_ = QStringLiteral("A live edit must not contain control characters other than tab.");
        emit linesChanged();
        return false;
    }
    const int row = lineNumber - 1;
    // Unchanged text succeeds without queueing anything.
    if (text == file->currentLines[row]) {
        return true;
    }
    file->currentLines[row] = text;
    ++textRevision_;
    file->highlightedLines.clear();
    file->inlineValues[row] = inlineValueForLine(text);

    const qint64 lineId = file->lineIds[row];
    const int embedded = file->embeddedLineNumbers[row];
    // Typing the embedded text back cancels the edit. An inserted row has no embedded line, its
    // number being 0, so it stays an edit whatever it contains.
    if (embedded >= 1 && text == file->embeddedLines[embedded - 1]) {
        file->liveEdits.remove(lineId);
    } else {
        file->liveEdits.insert(lineId, {tickOfChange(*file, file->nativeLineNumbers[row]), true});
    }
    editError_ = QString();
    if (active_) {
        // The edit needs a stop at its native line, and a cancelled one may no longer need it; the
        // interrupt lets LLDB take the queued commands.
        syncNativeBreakpoints(*file);
        interruptRunningCommand();
    }
    emit filesChanged();
    emit linesChanged();
    const auto edit = file->liveEdits.constFind(lineId);
    setStatus(edit != file->liveEdits.cend() ? QStringLiteral("Native edit queued for tick %1.").arg(edit->tick)
                                             : QStringLiteral("Source line restored."));
    return true;
}

// Inserts an empty row below the given one, with 0 meaning the top of the file, and returns the
// new row's number or -1. A position after the last row is refused, since inserted code runs at
// the stop for the line that follows it.
int SimulationDebuggerModel::insertLineAfter(int lineNumber)
{
    SourceFile* file = selectedFile();
    const auto refuse = [this](const QString& message) {
        editError_ = message;
        emit linesChanged();
        return -1;
    };
    if (file == nullptr || lineNumber < 0 || lineNumber >= file->RowCount()) {
        return refuse(QStringLiteral("A line can only be inserted before another source boundary."));
    }
    int boundary = 0;
    for (int row = lineNumber; row < file->RowCount() && boundary == 0; ++row) {
        boundary = file->embeddedLineNumbers[row];
    }
    if (boundary == 0) {
        return refuse(QStringLiteral("The end of this file has no following executable boundary."));
    }

    const qint64 lineId = nextLineId_++;
    // The row lists are parallel, so each of them must grow at the same index.
    file->currentLines.insert(lineNumber, QString());
    file->highlightedLines.clear();
    file->inlineValues.insert(lineNumber, QString());
    file->lineIds.insert(lineNumber, lineId);
    file->embeddedLineNumbers.insert(lineNumber, 0);
    file->nativeLineNumbers.insert(lineNumber, boundary);
    const qint64 tick = tickOfChange(*file, boundary);
    file->liveEdits.insert(lineId, {tick, true});
    ++textRevision_;
    editError_ = QString();
    if (active_) {
        // No interrupt is sent here; updateLine sends one when the row gets its text.
        syncNativeBreakpoints(*file);
    }
    // Rows below have moved down by one, so the active line and the lines of earlier prints are
    // worked out anew.
    recomputeActiveLine(*file);
    remapDebugOutput(*file);
    emit filesChanged();
    emit linesChanged();
    emit executionChanged();
    setStatus(QStringLiteral("Inserted source line queued for tick %1.").arg(tick));
    return lineNumber + 1;
}

bool SimulationDebuggerModel::deleteLine(int lineNumber)
{
    SourceFile* file = selectedFile();
    if (file == nullptr || lineNumber < 1 || lineNumber > file->RowCount()) {
        return false;
    }
    const int row = lineNumber - 1;
    const qint64 lineId = file->lineIds[row];
    const int embedded = file->embeddedLineNumbers[row];
    // Read before the row lists shrink, because afterwards this index belongs to the next row.
    const qint64 tick = tickOfChange(*file, file->nativeLineNumbers[row]);
    file->liveEdits.remove(lineId);
    file->breakpointLineIds.remove(lineId);
    // Only an embedded line leaves a record, as the worker still contains its code. The flag says
    // whether there is code to skip, and thus whether a stop is needed; an inserted row vanishes
    // without a trace.
    if (embedded >= 1) {
        file->deletedLines.insert(embedded, {tick, IsCodeLine(file->embeddedLines[embedded - 1])});
    }
    file->currentLines.removeAt(row);
    file->highlightedLines.clear();
    file->inlineValues.removeAt(row);
    file->lineIds.removeAt(row);
    file->embeddedLineNumbers.removeAt(row);
    file->nativeLineNumbers.removeAt(row);
    ++textRevision_;
    editError_ = QString();
    // A breakpoint on the row went with it, so the stored list must be renewed.
    saveBreakpoints();
    if (active_) {
        syncNativeBreakpoints(*file);
    }
    recomputeActiveLine(*file);
    remapDebugOutput(*file);
    emit filesChanged();
    emit linesChanged();
    emit executionChanged();
    setStatus(embedded < 1 ? QStringLiteral("Inserted source line removed.")
                           : QStringLiteral("Deleted source line queued for tick %1.").arg(tick));
    return true;
}

void SimulationDebuggerModel::resetEdits()
{
    bool rebuilt = false;
    for (SourceFile& file : files_) {
        if (!file.HasEdits()) {
            continue;
        }
        // The native lines are noted before the rebuild, since the ids they hang on are replaced
        // by it.
        QList<int> breakpointLines;
        for (const qint64 lineId : file.breakpointLineIds) {
            const int row = file.RowOf(lineId);
            if (row >= 0) {
                breakpointLines.push_back(file.nativeLineNumbers[row]);
            }
        }
        RebuildRowsFromEmbeddedText(file);
        file.liveEdits.clear();
        file.deletedLines.clear();
        file.breakpointLineIds.clear();
        for (const int line : breakpointLines) {
            if (line >= 1 && line <= file.RowCount()) {
                // The line number serves as the row id here; this relies on
                // RebuildRowsFromEmbeddedText numbering its rows from 1 in order.
                file.breakpointLineIds.insert(line);
            }
        }
        // Prints from inserted rows no longer find their id and fall back to their native line.
        remapDebugOutput(file);
        recomputeActiveLine(file);
        if (active_) {
            syncNativeBreakpoints(file);
        }
        rebuilt = true;
    }
    if (rebuilt) {
        ++textRevision_;
    }
    editError_ = QString();
    emit filesChanged();
    emit linesChanged();
    setStatus(QStringLiteral("All in-memory source edits were reset."));
}

// Evaluates one edit per call. A successful answer leads handleExpressionAnswer back here, until
// the queue holds no more edits for this stop and finishEditExecution takes over.
void SimulationDebuggerModel::executeNextDueEdit()
{
    SourceFile* file = findFile(activeFilePath_);
    if (file == nullptr || !applyingEdits_ || activeNativeLine_ < 1) {
        return;
    }
    int row = -1;
    while (row < 0 && pendingEditCursor_ < pendingEditLineIds_.size()) {
        // The cursor moves on even past ids that are rejected, so each queued id is considered
        // once per pass.
        const qint64 lineId = pendingEditLineIds_[pendingEditCursor_++];
        const int candidate = file->RowOf(lineId);
        const auto edit = file->liveEdits.constFind(lineId);
        // The conditions are checked again at the moment of use, because a row can be deleted,
        // restored or moved to another native line while an earlier edit compiles.
        if (candidate >= 0 && edit != file->liveEdits.cend() && edit->tick <= executionTick_ &&
            file->nativeLineNumbers[candidate] == activeNativeLine_ && IsCodeLine(file->currentLines[candidate])) {
            row = candidate;
        }
    }
    if (row < 0) {
        finishEditExecution();
        return;
    }

    // The active line follows the edited row while it is evaluated; finishEditExecution sets it
    // back.
    if (row + 1 != activeLine_) {
        activeLine_ = row + 1;
        emit executionChanged();
        emit linesChanged();
    }
    compiling_ = true;
    setStatus(QStringLiteral("Compiling edited C++ in the live physics frame..."));
    emit stateChanged();

    const QString rowText = file->currentLines[row];
    // Each printing statement gets a fresh token, so its markers cannot be confused with those of
    // another evaluation. An empty token leaves the statement unwrapped.
    const QString token = IsPrintingStatement(rowText) ? QUuid::createUuid().toString(QUuid::WithoutBraces) : QString();
    // Row number, row id and native line travel with the command, so that appendDebugPrints can
    // assign the output even if rows shift before the answer comes.
    enqueueCommand(DebuggerCommandKind::Expression,
                   QStringLiteral("expression -- ") + PrepareLiveStatement(rowText, token), activeFilePath_, row + 1,
                   token, file->lineIds[row], activeNativeLine_);
}

// Ends stepping, the pass over the edits and continuous running. The edits themselves stay in the
// file and can be corrected.
void SimulationDebuggerModel::cancelEditExecution()
{
    if (stepping_ || stepMode_ != StepMode::None) {
        stepping_ = false;
        stepMode_ = StepMode::None;
        emit stateChanged();
        emit executionChanged();
    }
    clearPendingEdits();
    if (running_) {
        running_ = false;
        emit stateChanged();
    }
}

void SimulationDebuggerModel::handleExpressionAnswer(const DebuggerCommand& command,
                                                     const ProcessedDebuggerOutput& output)
{
    compiling_ = false;
    emit stateChanged();
    QString message = output.cleanText;
    // LLDB's terminal may echo the command; without this the error text would begin with the
    // user's own statement.
    if (message.startsWith(command.text)) {
        message = message.mid(command.text.size()).trimmed();
    }
    if (!output.hasError) {
        // The prints are stored before the next edit is sent, which keeps the output in execution
        // order.
        appendDebugPrints(command, output.debugPrintLines);
        executeNextDueEdit();
        return;
    }
    // One rejected statement ends the pass, so edits queued behind it are not run at this stop.
    cancelEditExecution();
    editError_ = message.isEmpty() ? QStringLiteral("The edited C++ statement was rejected.") : message;
    emit linesChanged();
    setStatus(QStringLiteral("Native edit did not compile."));
}

void SimulationDebuggerModel::finishEditExecution()
{
    // Must be read before clearPendingEdits, which resets it.
    const bool skip = skipOriginalStatement_;
    clearPendingEdits();
    if (skip) {
        setStatus(QStringLiteral("Applying inserted code and skipping the original statement."));
        // The location is not marked as visited on this path; handleJumpAnswer does that once the
        // jump has succeeded.
        jumpOverOriginalStatement();
        return;
    }
    // From here on a change to this line is queued for the next tick.
    visitedLocations_.insert(stopLocationKey_);
    if (const SourceFile* file = findFile(activeFilePath_)) {
        const int line = DisplayLineOfNativeLine(*file, activeNativeLine_);
        if (line != activeLine_) {
            activeLine_ = line;
            emit executionChanged();
            emit linesChanged();
        }
    }
    if (stepping_) {
        issueStepCommand();
    } else {
        scheduleContinuousStep();
    }
}

void SimulationDebuggerModel::jumpOverOriginalStatement()
{
    const SourceFile* file = findFile(activeFilePath_);
    if (file == nullptr) {
        failSession(QStringLiteral("Edited source file was not found."));
        return;
    }
    const int end = StatementEndLine(file->embeddedLines, activeNativeLine_);
    enqueueCommand(DebuggerCommandKind::JumpToLine,
                   QStringLiteral("thread jump --file %1 --line %2").arg(LldbQuoted(file->nativePath)).arg(end + 1));
}

void SimulationDebuggerModel::handleJumpAnswer(const ProcessedDebuggerOutput& output)
{
    if (output.hasError) {
        cancelEditExecution();
        editError_ = QStringLiteral("The debugger could not skip the original source statement: %1").arg(output.cleanText);
        compiling_ = false;
        emit linesChanged();
        return;
    }
    applyingEdits_ = false;
    visitedLocations_.insert(stopLocationKey_);
    // A jump moves the program counter without running the worker. A tick step must therefore
    // still continue, while the other step modes ask for the frame to learn the new position.
    if (!stepping_) {
        scheduleContinuousStep();
    } else if (stepMode_ == StepMode::Tick) {
        enqueueCommand(DebuggerCommandKind::Continue, QStringLiteral("continue"));
    } else {
        enqueueCommand(DebuggerCommandKind::FrameInfo, QStringLiteral("frame info"));
    }
}

void SimulationDebuggerModel::appendDebugPrints(const DebuggerCommand& command, const QStringList& printed)
{
    if (printed.isEmpty() || command.subject.isEmpty() || command.number < 1) {
        return;
    }
    for (const QString& line : printed) {
        // The row id and the native line are stored beside the displayed line, so that
        // remapDebugOutput can find the entry's row again after rows have moved.
        debugOutput_.push_back(QVariantMap{
            {QStringLiteral("sequence"), quint64(++debugOutputSequence_)},
            {QStringLiteral("message"), line},
            {QStringLiteral("tick"), executionTick_},
            {QStringLiteral("context"), executionContextName()},
            {QStringLiteral("path"), command.subject},
            {QStringLiteral("line"), command.number},
            {QStringLiteral("lineId"), quint64(command.payload)},
            {QStringLiteral("sourceLine"), command.nativeLine},
            {QStringLiteral("location"), LastPathSegment(command.subject) + QLatin1Char(':') +
                                             QString::number(command.number)},
        });
    }
    // The oldest entries go first: with 10003 entries the first 3 are removed.
    const qsizetype excess = debugOutput_.size() - simulation_debugger_edits_detail::kDebugOutputLimit;
    if (excess > 0) {
        debugOutput_.remove(0, excess);
    }
    emit debugOutputChanged();
}

void SimulationDebuggerModel::clearDebugOutput()
{
    if (!debugOutput_.isEmpty()) {
        debugOutput_.clear();
        emit debugOutputChanged();
    }
}

void SimulationDebuggerModel::remapDebugOutput(const SourceFile& file)
{
    bool changed = false;
    for (QVariant& value : debugOutput_) {
        QVariantMap entry = value.toMap();
        if (entry.value(QStringLiteral("path")).toString() != file.path) {
            continue;
        }
        // The row id is tried first because it follows the row exactly; if the row is gone, the
        // entry goes to the row that displays its native line. If neither is found, the old number
        // stays.
        const int row = file.RowOf(qint64(entry.value(QStringLiteral("lineId")).toULongLong()));
        const int line = row >= 0 ? row + 1
                                  : DisplayLineOfNativeLine(file, entry.value(QStringLiteral("sourceLine")).toInt());
        if (line >= 1 && line != entry.value(QStringLiteral("line")).toInt()) {
            entry.insert(QStringLiteral("line"), line);
            entry.insert(QStringLiteral("location"), LastPathSegment(file.path) + QLatin1Char(':') + QString::number(line));
            // The map is a copy, so the change must be written back into the list.
            value = entry;
            changed = true;
        }
    }
    if (changed) {
        emit debugOutputChanged();
    }
}

}  // namespace quenwick::viewer

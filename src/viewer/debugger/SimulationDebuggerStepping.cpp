// Stepping and playback, the processing of every LLDB answer off the GUI
// thread, and what the model does at each stop: at the tick boundary, at a
// source line, at a breakpoint or elsewhere.
#include "viewer/debugger/SimulationDebuggerModel.h"

#include "viewer/debugger/DebuggerText.h"
#include "viewer/debugger/SourceTree.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFutureWatcher>

namespace quenwick::viewer {

bool SimulationDebuggerModel::stepSubstep()
{
    return beginStep(StepMode::Substep);
}

bool SimulationDebuggerModel::stepSourceLine()
{
    return beginStep(StepMode::SourceLine);
}

bool SimulationDebuggerModel::stepTick()
{
    return beginStep(StepMode::Tick);
}

// Arms the step and sends its first command. False means stepping is not possible now. An edit due
// on the current line runs first; the step stays armed in stepMode_ meanwhile.
bool SimulationDebuggerModel::beginStep(StepMode mode)
{
    if (mode == StepMode::None || !(mode == StepMode::Tick ? canStepTick() : canStepSource())) {
        return false;
    }
    pauseRequested_ = false;
    editError_ = QString();
    stepMode_ = mode;
    stepping_ = true;
    emit stateChanged();
    emit executionChanged();
    if (editsDueAtStop()) {
        setStatus(QStringLiteral("Executing the edited source line before stepping."));
        continueAfterStop();
    } else {
        issueStepCommand();
    }
    return true;
}

// True if the current stop has an edit to run. A location already left during this tick is
// excluded, so coming back to it in a loop does not make its edits due again; the tick boundary
// clears that record.
bool SimulationDebuggerModel::editsDueAtStop() const
{
    const SourceFile* file = findFile(activeFilePath_);
    return file != nullptr && activeNativeLine_ > 0 && !visitedLocations_.contains(stopLocationKey_) &&
           editDueAt(*file, activeNativeLine_);
}

void SimulationDebuggerModel::issueStepCommand()
{
    switch (stepMode_) {
    case StepMode::Tick:
        setStatus(QStringLiteral("Advancing one physics tick..."));
        // A tick step is a plain continue. Source stops on the way are continued past by
        // handleSourceStop, and the step ends at the tick boundary breakpoint.
        enqueueCommand(DebuggerCommandKind::Continue, QStringLiteral("continue"));
        break;
    case StepMode::SourceLine:
        setStatus(QStringLiteral("Advancing one source line..."));
        enqueueCommand(DebuggerCommandKind::StepOver, QStringLiteral("thread step-over"));
        break;
    case StepMode::Substep:
        setStatus(QStringLiteral("Advancing one native substep..."));
        // One machine instruction, so the next stop may well be on the same source line.
        enqueueCommand(DebuggerCommandKind::StepInstruction, QStringLiteral("thread step-inst"));
        break;
    case StepMode::None:
        break;
    }
}

void SimulationDebuggerModel::play()
{
    if (!active_ || compiling_ || stepping_) {
        return;
    }
    // Forgetting the last breakpoint lets the same one pause playback again when it is next
    // reached.
    breakpointStopKey_ = QString();
    editError_ = QString();
    pauseRequested_ = false;
    if (!running_) {
        running_ = true;
        emit stateChanged();
    }
    setStatus(QStringLiteral("Stepping the real reference physics engine."));
    scheduleContinuousStep();
}

// Advances playback by one stop. Waiting for an outstanding answer keeps a second continue from
// being queued behind a stop that has not been examined yet.
void SimulationDebuggerModel::continuousStep()
{
    if (!active_ || !running_ || compiling_ || awaitingAnswer_) {
        return;
    }
    // At a tick boundary there is no source line whose edits could be due.
    if (!atTickBoundary_ && editsDueAtStop()) {
        continueAfterStop();
        return;
    }
    enqueueCommand(DebuggerCommandKind::Continue, QStringLiteral("continue"));
}

// Playback ends at a source line, since a tick boundary has none to show. If an answer is
// outstanding, pauseRequested_ stays set and the next stop fulfils it.
void SimulationDebuggerModel::pause()
{
    if (!active_ || !running_ || stepping_ || pauseRequested_) {
        return;
    }
    running_ = false;
    emit stateChanged();
    pauseRequested_ = true;
    setStatus(QStringLiteral("Pausing at the next native source-line boundary..."));
    // The worker already stands on a source line, so the pause is complete without running
    // further.
    if (!awaitingAnswer_ && activeLine_ > 0) {
        pauseRequested_ = false;
        requestFrameVariables();
        // Resume from the boundary; pauseRequested_ stays set until handleSourceStop reaches a
        // line in a known file.
        setStatus(QStringLiteral("Paused at a native source-line boundary."));
    } else if (!awaitingAnswer_ && atTickBoundary_) {
        enqueueCommand(DebuggerCommandKind::Continue, QStringLiteral("continue"));
    }
}

void SimulationDebuggerModel::endStep()
{
    clearStepping();
}

// Parses an answer on a pool thread and finishes on the model's thread. The worker function gets
// copies of what it needs and does not touch the model, so the text may change meanwhile; the
// revision taken here shows afterwards whether it did.
void SimulationDebuggerModel::processCommandOutputAsync(const DebuggerCommand& command, const QString& answer)
{
    outputTaskRunning_ = true;
    const bool isFrameVariables = command.kind == DebuggerCommandKind::FrameVariables;
    const bool isExecution = IsExecutionCommand(command.kind);
    const InlineValuesByPath linesByPath = isFrameVariables ? currentLinesByPath() : InlineValuesByPath();
    const qint64 revision = textRevision_;
    const qint64 generation = sessionGeneration_;

    auto* watcher = new QFutureWatcher<ProcessedDebuggerOutput>(this);
    // Connected before setFuture, so a task that ends very quickly cannot finish unnoticed.
    connect(watcher, &QFutureWatcher<ProcessedDebuggerOutput>::finished, this, [this, watcher, command, generation] {
        const ProcessedDebuggerOutput output = watcher->result();
        watcher->deleteLater();
        // The answer belongs to an ended session. Its flags were reset by stopSession, and
        // completing it now would disturb the new one.
        if (generation != sessionGeneration_) {
            return;
        }
        completeCommandOutput(command, output);
    });
    watcher->setFuture(QtConcurrent::run([answer, isFrameVariables, isExecution, debugPrintId = command.debugPrintId,
                                          revision, linesByPath] {
        ProcessedDebuggerOutput output = ProcessDebuggerOutput(answer, isFrameVariables, isExecution, debugPrintId);
        if (isFrameVariables) {
            output.textRevision = revision;
            output.inlineValues = ComputeInlineValues(output.variables, linesByPath);
        }
        return output;
    }));
}

// Back on the model's thread, applies a parsed answer and then lets the dialogue go on. A reported
// error fails the session with its first message and the rest of the answer is dropped.
void SimulationDebuggerModel::completeCommandOutput(const DebuggerCommand& command,
                                                    const ProcessedDebuggerOutput& output)
{
    if (!output.errors.isEmpty()) {
        failSession(output.errors.front());
    } else if (active_) {
        // Frames go before the answer, because the stop handlers rely on hasFrame_ and
        // executionTick_ as this same answer sets them.
        for (const QVariant& frame : output.frames) {
            emitStateFrame(frame.toMap());
        }
        handleCommandAnswer(command, output);
    }
    answerPending_ = false;
    // Cleared after the handler, so commands it queued are held until here. Then the next one is
    // sent, and output that arrived during the parse is examined.
    outputTaskRunning_ = false;
    sendNextCommand();
    processLldbOutput();
}

void SimulationDebuggerModel::handleCommandAnswer(const DebuggerCommand& command,
                                                  const ProcessedDebuggerOutput& output)
{
    // Commands that only ask or set something do not move the worker, so playback has to be
    // resumed after them. The handlers of execution answers decide that for themselves. active_ is
    // tested because a handler may have ended the session.
    const auto commonTail = [this] {
        if (active_ && running_) {
            scheduleContinuousStep();
        }
    };
    switch (command.kind) {
    case DebuggerCommandKind::Setup:
    case DebuggerCommandKind::RequiredBreakpoint:
        if (output.hasError) {
            failSession(QStringLiteral("LLDB rejected required debugger setup: %1").arg(output.cleanText));
        }
        break;
    case DebuggerCommandKind::SetBreakpoint:
        handleBreakpointSetAnswer(command, output);
        commonTail();
        break;
    case DebuggerCommandKind::LookupLine:
        handleLineLookupAnswer(command, output);
        commonTail();
        break;
    case DebuggerCommandKind::DeleteBreakpoint:
        handleBreakpointDeleteAnswer(command, output);
        commonTail();
        break;
    case DebuggerCommandKind::Run:
    case DebuggerCommandKind::Continue:
    case DebuggerCommandKind::StepInstruction:
    case DebuggerCommandKind::StepOver:
    case DebuggerCommandKind::FrameInfo:
        handleExecutionStop(output);
        break;
    case DebuggerCommandKind::FrameVariables:
        applyFrameVariables(output);
        commonTail();
        break;
    case DebuggerCommandKind::Expression:
        handleExpressionAnswer(command, output);
        break;
    case DebuggerCommandKind::JumpToLine:
        handleJumpAnswer(output);
        break;
    }
}

// Publishes one simulation state. A frame without a "tick" entry sets the tick to 0.
void SimulationDebuggerModel::emitStateFrame(const QVariantMap& frame)
{
    hasFrame_ = true;
    executionTick_ = frame.value(QStringLiteral("tick")).toLongLong();
    emit frameProduced(frame);
    emit executionChanged();
}

// Sorts a stop by its strongest sign. The tick boundary comes first, so that a source position
// reported for its breakpoint is not handled as a source stop. Exit text is examined only when no
// source position was found.
void SimulationDebuggerModel::handleExecutionStop(const ProcessedDebuggerOutput& output)
{
    if (!active_) {
        return;
    }
    if (output.atTickBoundary) {
        handleTickBoundaryStop();
        return;
    }
    if (!output.stopFile.isEmpty() && output.stopLine > 0) {
        handleSourceStop(output.stopFile, output.stopLine);
        return;
    }
    if (output.rawText.contains(QStringLiteral("exited with status")) ||
        output.rawText.contains(QStringLiteral("Process 0 exited"))) {
        // The worker has ended: nothing more to step or play.
        endStep();
        // active_ is left set, since it is the worker that ended and not LLDB.
        if (running_) {
            running_ = false;
            emit stateChanged();
        }
        setStatus(QStringLiteral("Reference simulation completed."));
        return;
    }
    // The stop came from an interrupt made for another purpose, so it is used up here and is not
    // treated as a failed step.
    if (interruptRequested_) {
        interruptRequested_ = false;
        scheduleContinuousStep();
        return;
    }
    // A line or instruction step ends here rather than running on, because a continue could carry
    // it far beyond one step.
    if (stepping_ && stepMode_ != StepMode::Tick) {
        endStep();
        setStatus(QStringLiteral("The debugger step did not resolve to a source line."));
        return;
    }
    // With no position to show, a tick step or playback carries on. If neither is active, the
    // worker stays where it is.
    if ((stepping_ && stepMode_ == StepMode::Tick) || running_) {
        enqueueCommand(DebuggerCommandKind::Continue, QStringLiteral("continue"));
    }
}

// Starts a new tick: the source location is dropped and visited lines are forgotten, so edits can
// become due on them again. Whatever kind of step is running ends here, and a pending pause moves
// on to the next source line.
void SimulationDebuggerModel::handleTickBoundaryStop()
{
    visitedLocations_.clear();
    stopLocationKey_.clear();
    activeLine_ = -1;
    activeNativeLine_ = -1;
    activeFilePath_.clear();
    clearPendingEdits();
    atTickBoundary_ = true;
    interruptRequested_ = false;
    emit executionChanged();
    emit linesChanged();
    emit filesChanged();

    // Every file is brought up to date here, while the worker stands still between ticks.
    for (SourceFile& file : files_) {
        syncNativeBreakpoints(file);
    }

    if (stepping_) {
        const QString message = stepMode_ == StepMode::Tick ? QStringLiteral("Advanced exactly one physics tick.")
                                                            : QStringLiteral("Step reached the next tick boundary.");
        stepping_ = false;
        stepMode_ = StepMode::None;
        setStatus(message);
        emit stateChanged();
        emit executionChanged();
    } else if (!pauseRequested_) {
        setStatus(QStringLiteral("Reference tick %1 completed.").arg(executionTick_));
        scheduleContinuousStep();
    } else {
        setStatus(QStringLiteral("Locating the next native source-line boundary..."));
        enqueueCommand(DebuggerCommandKind::Continue, QStringLiteral("continue"));
    }
}

// Handles a stop on a source line: maps it to a known file, records the location, tests for
// breakpoints, and then finishes the step, plays on or shows the variables. Stops that cannot be
// mapped are continued past or end the step, depending on the mode.
void SimulationDebuggerModel::handleSourceStop(const QString& stopFile, int line)
{
    const QString path = MapDebuggerPath(stopFile, tools_.workerSourceRoot, files_);
    // No simulation state has been received yet, so there is nothing to show beside the source.
    if (!hasFrame_) {
        enqueueCommand(DebuggerCommandKind::Continue, QStringLiteral("continue"));
        return;
    }
    if (line < 1 || path.isEmpty()) {
        if (stepping_ && stepMode_ == StepMode::Tick) {
            enqueueCommand(DebuggerCommandKind::Continue, QStringLiteral("continue"));
        } else if (stepping_) {
            endStep();
            // Pausing also continues here, so that it ends on a line the user can see.
            setStatus(QStringLiteral("Step paused outside the explorable source tree."));
        } else if (running_ || pauseRequested_) {
            interruptRequested_ = false;
            enqueueCommand(DebuggerCommandKind::Continue, QStringLiteral("continue"));
        } else {
            setStatus(QStringLiteral("Paused in the native reference engine."));
        }
        return;
    }

    pauseRequested_ = false;
    interruptRequested_ = false;
    atTickBoundary_ = false;
    const QString key = LocationKey(path, line);
    if (!stopLocationKey_.isEmpty() && stopLocationKey_ != key) {
        visitedLocations_.insert(stopLocationKey_);
    }
    SourceFile* file = findFile(path);
    if (file == nullptr) {
        enqueueCommand(DebuggerCommandKind::Continue, QStringLiteral("continue"));
        return;
    }
    activeFilePath_ = path;
    activeNativeLine_ = line;
    // The displayed number may differ from the compiled one after edits. Lookups therefore use
    // activeNativeLine_, while activeLine_ is for display.
    activeLine_ = DisplayLineOfNativeLine(*file, line);
    stopLocationKey_ = key;
    file->executableNativeLines.insert(line);

    bool atBreakpoint = false;
    // Breakpoints are stored by line id, so the native number is first matched to a row and the
    // row's id is then looked up.
    for (int row = 0; row < file->RowCount() && !atBreakpoint; ++row) {
        atBreakpoint = file->nativeLineNumbers[row] == line && file->breakpointLineIds.contains(file->lineIds[row]);
    }
    const QString fileName = LastPathSegment(path);
    // Pauses once on arrival. Further stops on the same line, for instance while stepping by
    // instruction, do not count as new hits. Ending playback and stepping here leads to the last
    // branch below, which requests the variables.
    if (atBreakpoint && breakpointStopKey_ != stopLocationKey_) {
        breakpointStopKey_ = stopLocationKey_;
        if (running_) {
            running_ = false;
            emit stateChanged();
        }
        clearStepping();
        setStatus(QStringLiteral("Paused at breakpoint %1:%2.").arg(fileName).arg(activeLine_));
    } else if (!atBreakpoint) {
        // Having left the breakpoint line, a return to it counts as a new hit.
        breakpointStopKey_ = QString();
    }

    // The view follows execution when it stops or steps, but playback does not pull the user away
    // from the file being read.
    if ((!running_ || stepping_) && selectedFilePath_ != path) {
        selectedFilePath_ = path;
        emit selectionChanged();
        emit linesChanged();
    }
    emit filesChanged();
    emit executionChanged();
    emit linesChanged();

    if (stepping_ && stepMode_ == StepMode::Tick) {
        // An edit on this line has to run before the tick step moves on, or it would be skipped
        // for this stop.
        if (editsDueAtStop()) {
            continueAfterStop();
        } else {
            enqueueCommand(DebuggerCommandKind::Continue, QStringLiteral("continue"));
        }
    } else if (stepping_) {
        const QString message = stepMode_ == StepMode::Substep ? QStringLiteral("Substep completed at %1:%2.")
                                                               : QStringLiteral("Source-line step completed at %1:%2.");
        endStep();
        setStatus(message.arg(fileName).arg(line));
        requestFrameVariables();
    } else if (running_) {
        scheduleContinuousStep();
    } else {
        // The breakpoint message set above is kept.
        if (!atBreakpoint) {
            setStatus(QStringLiteral("Paused at %1:%2.").arg(fileName).arg(activeLine_));
        }
        requestFrameVariables();
    }
}

void SimulationDebuggerModel::requestFrameVariables()
{
    // Cleared before the request, so values from the previous stop are not shown as current while
    // the answer is on its way.
    clearFrameVariables();
    enqueueCommand(DebuggerCommandKind::FrameVariables, QStringLiteral("frame variable --show-types"));
}

void SimulationDebuggerModel::applyFrameVariables(const ProcessedDebuggerOutput& output)
{
    ++inlineValuesGeneration_;
    frameVariables_.clear();
    for (const QVariant& variable : output.variables) {
        const QVariantMap map = variable.toMap();
        const QString name = map.value(QStringLiteral("name")).toString();
        if (name.isEmpty()) {
            continue;
        }
        frameVariables_.push_back(
            {name, map.value(QStringLiteral("value")).toString(), map.value(QStringLiteral("type")).toString(), name, 0});
    }
    // The inline values were computed against the text as it was when the answer arrived. If the
    // text has changed since, its rows may no longer match, and they are computed again from the
    // same variables.
    if (output.textRevision == textRevision_) {
        applyInlineValues(output.inlineValues);
    } else {
        refreshInlineValueCacheAsync(output.variables);
    }
    emit linesChanged();
}

void SimulationDebuggerModel::clearFrameVariables()
{
    ++inlineValuesGeneration_;
    frameVariables_.clear();
    for (SourceFile& file : files_) {
        // One empty string for each row keeps the list aligned with the row numbers.
        file.inlineValues = QStringList(file.RowCount(), QString());
    }
}

void SimulationDebuggerModel::clearExecutionLocation()
{
    activeLine_ = -1;
    activeNativeLine_ = -1;
    activeFilePath_.clear();
    clearPendingEdits();
    emit executionChanged();
    emit linesChanged();
    emit filesChanged();
}

// Tells whether a deletion or a live edit applies to this native line by now. An edit made for
// tick 5 is due at ticks 5 and 6 but not at 4. Deleted lines are found by native number and need
// to be executable; live edits are found through the line ids of the rows.
bool SimulationDebuggerModel::editDueAt(const SourceFile& file, int nativeLine) const
{
    const auto deleted = file.deletedLines.constFind(nativeLine);
    if (deleted != file.deletedLines.cend() && deleted->executable && deleted->tick <= executionTick_) {
        return true;
    }
    for (int row = 0; row < file.RowCount(); ++row) {
        const auto edit = file.liveEdits.constFind(file.lineIds[row]);
        if (edit != file.liveEdits.cend() && file.nativeLineNumbers[row] == nativeLine && edit->tick <= executionTick_) {
            return true;
        }
    }
    return false;
}

// Gives a phrase for messages about what the model is doing. Without a step, running_ separates
// playback from a pause.
QString SimulationDebuggerModel::executionContextName() const
{
    switch (stepMode_) {
    case StepMode::None:
        return running_ ? QStringLiteral("playback") : QStringLiteral("paused execution");
    case StepMode::Substep:
        return QStringLiteral("substep");
    case StepMode::SourceLine:
        return QStringLiteral("source-line step");
    case StepMode::Tick:
        return QStringLiteral("tick step");
    }
    return QStringLiteral("execution");
}

}  // namespace quenwick::viewer

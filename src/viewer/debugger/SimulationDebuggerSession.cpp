// The LLDB session: starting the worker under LLDB through the terminal
// bridge, the command dialogue (one command at a time, each answer the text
// up to the next prompt), and ending a session or failing it.
#include "viewer/debugger/SimulationDebuggerModel.h"

#include "viewer/debugger/DebuggerText.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryFile>
#include <QtCore/QTimer>

namespace quenwick::viewer {

namespace simulation_debugger_session_detail {

// Marks the end of an answer: processLldbOutput cuts the buffered output at this text, so the
// trailing space counts as part of the match.
const QString kPrompt = QStringLiteral("(lldb) ");
const QString kInputScriptTemplate = QStringLiteral("/quenwick-debug-input-XXXXXX.txt");
constexpr int kStartWatchdogMs = 5000;
// This delay and the kill delay both run from the moment quit is written, so in stopSession
// terminate comes at 250 ms and kill at 750 ms, 500 ms later.
constexpr int kTerminateAfterQuitMs = 250;
constexpr int kKillAfterQuitMs = 750;

}  // namespace simulation_debugger_session_detail

// Records the request and then takes one of three routes: it waits while sources are being
// prepared, replaces a session that still exists, or launches at once. True means the request was
// accepted, not that LLDB is running; later failures are reported through failSession or the
// status text.
bool SimulationDebuggerModel::start(const QString& packsDirectory, const QString& replayPath, qint64 horizonMs,
                                    const QString& inputScript)
{
    if (packsDirectory.trimmed().isEmpty() || replayPath.trimmed().isEmpty()) {
        setStatus(QStringLiteral("Load a map and Packs directory before starting native source debugging."));
        return false;
    }
    // A line break would end LLDB's command line and start another one.
    if (HoldsTerminalControlCharacter(packsDirectory) || HoldsTerminalControlCharacter(replayPath)) {
        setStatus(QStringLiteral("The Packs directory and the replay path must not hold control characters."));
        return false;
    }
    requestedPacksDirectory_ = QDir::toNativeSeparators(packsDirectory);
    requestedReplayPath_ = QDir::toNativeSeparators(replayPath);
    requestedInputScript_ = inputScript;
    requestedHorizonMs_ = horizonMs;
    // This flag carries the request across a restart: launchSession refuses to run without it, and
    // handleLldbFinished reads it to decide whether to launch again.
    startRequested_ = true;
    if (preparing_) {
        setStatus(QStringLiteral("Waiting for reference source preparation..."));
        return true;
    }
    if (!available_) {
        startRequested_ = false;
        setStatus(QStringLiteral("Native source debugging is not available."));
        return false;
    }
    // The process state is tested as well as active_, because LLDB may still be quitting after its
    // session has ended, and launchSession needs the process gone.
    if (active_ || lldb_.state() != QProcess::NotRunning) {
        stopSession(true);
    } else {
        launchSession();
    }
    return true;
}

void SimulationDebuggerModel::stop()
{
    stopSession(false);
}

// Ends the current session and drops a waiting start request even if the name has not changed. A
// blank name becomes "Reference".
void SimulationDebuggerModel::setBackendName(const QString& name)
{
    const QString trimmed = name.trimmed();
    backendName_ = trimmed.isEmpty() ? QStringLiteral("Reference") : trimmed;
    stopSession(false);
    emit stateChanged();
}

QString SimulationDebuggerModel::workerProgramPath() const
{
    return tools_.workerProgramPath.isEmpty() ? DefaultWorkerProgramPath() : tools_.workerProgramPath;
}

// Writes the requested script to a uniquely named temporary file and keeps its path in
// inputScriptPath_ for the worker's arguments. The path is set only on success. An empty script is
// no failure: 0 bytes written equals a size of 0, and the worker gets an empty file.
bool SimulationDebuggerModel::writeInputScript()
{
    using namespace simulation_debugger_session_detail;
    QTemporaryFile file(QDir::tempPath() + kInputScriptTemplate);
    // The file must outlive this local object, since the worker receives its path later. From here
    // on removeInputScript is responsible for deleting it.
    file.setAutoRemove(false);
    if (!file.open()) {
        return false;
    }
    const QByteArray bytes = requestedInputScript_.toUtf8();
    // The flush is part of the test because a write may only have reached the buffer; without it a
    // full disk could leave a truncated script unnoticed.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    if (!written) {
        file.remove();
        return false;
    }
    inputScriptPath_ = QDir::toNativeSeparators(file.fileName());
    file.close();
    return true;
}

// Clearing the path makes repeated calls harmless, which matters because stopping, finishing and
// launching all call this.
void SimulationDebuggerModel::removeInputScript()
{
    if (!inputScriptPath_.isEmpty()) {
        QFile::remove(inputScriptPath_);
        inputScriptPath_.clear();
    }
}

// Signals go out only if a step was under way, so callers can use this freely during cleanup.
void SimulationDebuggerModel::clearStepping()
{
    if (stepping_ || stepMode_ != StepMode::None) {
        stepping_ = false;
        stepMode_ = StepMode::None;
        emit stateChanged();
        emit executionChanged();
    }
}

// Turns the requested values into the session's own and resets the per-session state before LLDB
// starts. The conditions are tested again because this also runs from zero-delay timers, and a
// stop or a new preparation may have come in between.
void SimulationDebuggerModel::launchSession()
{
    using namespace simulation_debugger_session_detail;
    if (!startRequested_ || preparing_ || !available_) {
        return;
    }
    if (lldb_.state() != QProcess::NotRunning) {
        stopSession(true);
        return;
    }
    sessionPacksDirectory_ = requestedPacksDirectory_;
    sessionReplayPath_ = requestedReplayPath_;
    sessionHorizonMs_ = requestedHorizonMs_;
    // The old file goes first, because writeInputScript overwrites the only record of its path.
    removeInputScript();
    if (!writeInputScript()) {
        startRequested_ = false;
        statusText_ = QStringLiteral("Could not prepare the debugger input script.");
        emit stateChanged();
        return;
    }

    // Must be cleared before the start: handleLldbError and failSession ignore errors while
    // quitting_ is set.
    quitting_ = false;
    startRequested_ = false;
    // A new number makes late callbacks of an earlier session, such as a parse result or the start
    // watchdog, recognise that they are stale.
    const qint64 generation = ++sessionGeneration_;
    commandQueue_.clear();
    // Text left from the previous LLDB could hold a prompt, which would be taken for the new
    // process being ready.
    lldbOutput_ = QString();
    editError_ = QString();
    if (!debugOutput_.isEmpty()) {
        debugOutput_.clear();
        emit debugOutputChanged();
    }
    debugOutputSequence_ = 0;
    visitedLocations_.clear();
    stopLocationKey_.clear();
    activeLine_ = -1;
    activeNativeLine_ = -1;
    activeFilePath_.clear();
    clearPendingEdits();
    breakpointStopKey_.clear();
    executionTick_ = 0;
    pendingBreakpointKeys_.clear();
    breakpointIdsByKey_.clear();
    setupSent_ = false;
    // The first prompt answers no command; it shows that LLDB is ready. Counting it down from 1 to
    // 0 is what triggers the setup commands.
    promptsBeforeSetup_ = 1;
    commandInFlight_ = false;
    awaitingAnswer_ = false;
    continuousStepScheduled_ = false;
    clearStepping();
    atTickBoundary_ = false;
    // Until a state frame arrives, handleSourceStop continues past source stops instead of showing
    // them.
    hasFrame_ = false;
    pauseRequested_ = false;
    interruptRequested_ = false;
    answerPending_ = false;
    outputTaskRunning_ = false;
    // Set before the process starts, since a start error is ignored while the session is inactive.
    active_ = true;
    if (running_) {
        running_ = false;
        emit stateChanged();
    }

    statusText_ = QStringLiteral("Starting the real reference physics engine...");
    emit stateChanged();
    lldb_.setWorkingDirectory(QCoreApplication::applicationDirPath());
    // The bridge takes the whole LLDB command as one string, so the path is shell-quoted to
    // survive spaces. Skipping the user's LLDB init files keeps personal settings from changing
    // the prompt or the answers this class parses.
    lldb_.start(tools_.terminalBridgePath,
                {QStringLiteral("-qefc"), ShellQuoted(tools_.lldbPath) + QStringLiteral(" --no-lldbinit"),
                 QStringLiteral("/dev/null")},
                QIODevice::ReadWrite);
    QTimer::singleShot(kStartWatchdogMs, this, [this, generation] {
        if (generation == sessionGeneration_ && active_ && lldb_.state() != QProcess::Running) {
            failSession(QStringLiteral("LLDB could not be started."));
        }
    });
}

// Ends the session and asks LLDB to quit. With restart set, the request fields survive and a new
// launch follows: at once if no process is left, otherwise from handleLldbFinished when the old
// one exits.
void SimulationDebuggerModel::stopSession(bool restart)
{
    using namespace simulation_debugger_session_detail;
    const bool wasActive = active_;
    if (!restart) {
        startRequested_ = false;
        requestedPacksDirectory_ = QString();
        requestedReplayPath_ = QString();
        requestedInputScript_ = QString();
    }
    ++sessionGeneration_;
    if (running_) {
        running_ = false;
        emit stateChanged();
    }
    active_ = false;
    compiling_ = false;
    awaitingAnswer_ = false;
    continuousStepScheduled_ = false;
    answerPending_ = false;
    // A parse still running will find its generation outdated and return without clearing this
    // flag, so it has to be cleared here.
    outputTaskRunning_ = false;
    clearStepping();
    atTickBoundary_ = false;
    commandQueue_.clear();
    commandInFlight_ = false;
    pendingBreakpointKeys_.clear();
    breakpointIdsByKey_.clear();
    clearExecutionLocation();

    if (lldb_.state() != QProcess::NotRunning) {
        // Tells handleLldbFinished that the coming exit was asked for, so it relaunches or cleans
        // up instead of reporting a result.
        quitting_ = true;
        const qint64 generation = ++quitGeneration_;
        // Written directly, because enqueueCommand and sendNextCommand refuse to work once active_
        // is false.
        lldb_.write("quit\n");
        lldb_.closeWriteChannel();
        // A restart may have launched the next LLDB before these fire; the
        // session generation tells it from the one that was asked to quit.
        const qint64 session = sessionGeneration_;
        const auto stillQuitting = [this, generation, session] {
            return generation == quitGeneration_ && session == sessionGeneration_ &&
                   lldb_.state() != QProcess::NotRunning;
        };
        QTimer::singleShot(kTerminateAfterQuitMs, this, [this, stillQuitting] {
            if (stillQuitting()) {
                lldb_.terminate();
            }
        });
        QTimer::singleShot(kKillAfterQuitMs, this, [this, stillQuitting] {
            if (stillQuitting()) {
                lldb_.kill();
            }
        });
    } else {
        quitting_ = false;
        // With no process there will be no finished signal to trigger this cleanup.
        removeInputScript();
    }

    // Stopping an already inactive session must not announce its end a second time.
    if (wasActive) {
        setStatus(QStringLiteral("Native source debugging stopped."));
        emit stateChanged();
        emit sessionFinished();
    }
    // If LLDB is still quitting, the relaunch is left to handleLldbFinished. The zero delay lets
    // the current call and its signal handlers return first.
    if (restart && !quitting_ && startRequested_) {
        QTimer::singleShot(0, this, &SimulationDebuggerModel::launchSession);
    }
}

// Ends the session with a message shown both as status and as edit error. It does nothing while
// quitting, so errors caused by a deliberate shutdown do not replace the stop message.
void SimulationDebuggerModel::failSession(const QString& message)
{
    using namespace simulation_debugger_session_detail;
    if (quitting_) {
        return;
    }
    const bool wasActive = active_;
    if (running_) {
        running_ = false;
        emit stateChanged();
    }
    clearStepping();
    active_ = false;
    compiling_ = false;
    awaitingAnswer_ = false;
    continuousStepScheduled_ = false;
    commandQueue_.clear();
    commandInFlight_ = false;

    editError_ = message;
    statusText_ = message;
    emit linesChanged();
    emit stateChanged();

    if (lldb_.state() != QProcess::NotRunning) {
        lldb_.write("quit\n");
        QTimer::singleShot(kTerminateAfterQuitMs, this, [this] {
            // The active_ test spares a new LLDB that a later launch may have started within the
            // 250 ms.
            if (!active_ && !quitting_ && lldb_.state() != QProcess::NotRunning) {
                lldb_.terminate();
            }
        });
    }
    if (wasActive) {
        emit sessionFinished();
    }
}

void SimulationDebuggerModel::readLldbOutput()
{
    // Output arrives in arbitrary pieces, so a prompt may come as "(ll" and then "db) ". Appending
    // to the buffer lets the search find it once it is complete.
    lldbOutput_ += QString::fromLocal8Bit(lldb_.readAllStandardOutput());
    processLldbOutput();
}

void SimulationDebuggerModel::handleLldbError()
{
    // Terminating or killing LLDB during a stop also raises a process error, which is expected
    // then.
    if (quitting_ || !active_) {
        return;
    }
    failSession(QStringLiteral("LLDB could not run the reference simulation."));
}

void SimulationDebuggerModel::handleLldbFinished(int exitCode, QProcess::ExitStatus status)
{
    // An exit that stopSession asked for: either start the waiting request or remove the script
    // that is no longer needed.
    if (quitting_) {
        quitting_ = false;
        if (startRequested_) {
            QTimer::singleShot(0, this, &SimulationDebuggerModel::launchSession);
        } else {
            removeInputScript();
        }
        return;
    }
    // failSession has already reported the end, so the exit that follows it adds nothing.
    if (!active_) {
        return;
    }
    if (running_) {
        running_ = false;
        emit stateChanged();
    }
    active_ = false;
    removeInputScript();
    clearStepping();
    clearExecutionLocation();
    if (exitCode != 0 || status != QProcess::NormalExit) {
        failSession(QStringLiteral("The reference simulation debugger stopped unexpectedly."));
    } else {
        setStatus(QStringLiteral("Reference simulation completed."));
        emit sessionFinished();
    }
    emit stateChanged();
}

// Queues a command and sends it at once if nothing is in the way. Without an active session it is
// dropped silently. While LLDB is still starting it stays queued.
void SimulationDebuggerModel::enqueueCommand(DebuggerCommandKind kind, const QString& text, const QString& subject,
                                             int number, const QString& debugPrintId, qint64 payload, int nativeLine)
{
    if (!active_ || lldb_.state() == QProcess::NotRunning) {
        return;
    }
    // The values follow the field order of DebuggerCommand, which differs from the parameter
    // order: debugPrintId and payload come before number.
    commandQueue_.push_back({kind, text, subject, debugPrintId, payload, number, nativeLine});
    sendNextCommand();
}

// Keeps one command outstanding, because answers carry no identifier and are matched to
// currentCommand_ by order alone. It also waits for a running parse, so the handler of one answer
// finishes before the next command goes out.
void SimulationDebuggerModel::sendNextCommand()
{
    if (!active_ || commandInFlight_ || outputTaskRunning_ || commandQueue_.isEmpty() ||
        lldb_.state() != QProcess::Running) {
        return;
    }
    currentCommand_ = commandQueue_.takeFirst();
    commandInFlight_ = true;
    awaitingAnswer_ = true;
    lldb_.write(currentCommand_.text.toUtf8() + '\n');
}

// Cuts the buffer at prompts and hands the text before one to the background parser. For
// "abc(lldb) def" the prompt is at 3 and is 7 long, so "abc" is the answer, 10 characters are
// removed and "def" stays. It returns after starting a parse; completeCommandOutput calls it again
// for the rest.
void SimulationDebuggerModel::processLldbOutput()
{
    using namespace simulation_debugger_session_detail;
    if (outputTaskRunning_) {
        return;
    }
    for (qsizetype prompt = lldbOutput_.indexOf(kPrompt); prompt >= 0; prompt = lldbOutput_.indexOf(kPrompt)) {
        answerPending_ = true;
        const QString answer = lldbOutput_.left(prompt);
        lldbOutput_.remove(0, prompt + kPrompt.size());
        if (promptsBeforeSetup_ > 0) {
            if (--promptsBeforeSetup_ == 0 && !setupSent_) {
                setupSent_ = true;
                // The first command is sent immediately and the others wait in the queue in this
                // order. The target must exist before breakpoints are set on it, and the
                // breakpoints must exist before the launch, or the worker could run past the first
                // tick unobserved.
                enqueueCommand(DebuggerCommandKind::Setup,
                               QStringLiteral("target create %1").arg(LldbQuoted(workerProgramPath())));
                // The values are passed in one arg call, which substitutes them in a single pass,
                // so a "%1" inside a path stays literal.
                enqueueCommand(DebuggerCommandKind::Setup,
                               QStringLiteral("settings set -- target.run-args %1 %2 %3 %4")
                                   .arg(LldbQuoted(sessionPacksDirectory_), LldbQuoted(sessionReplayPath_),
                                        QString::number(sessionHorizonMs_), LldbQuoted(inputScriptPath_)));
                enqueueCommand(DebuggerCommandKind::Setup,
                               QStringLiteral("settings set symbols.enable-external-lookup false"));
                // Makes LLDB also look for file-and-line breakpoints in code inlined into other
                // source files.
                enqueueCommand(DebuggerCommandKind::Setup,
                               QStringLiteral("settings set target.inline-breakpoint-strategy always"));
                // An error in the answer to this command ends the session, just as it does for the
                // setup commands.
                enqueueCommand(DebuggerCommandKind::RequiredBreakpoint,
                               QStringLiteral("breakpoint set --name quenwick_debugger_tick_boundary"));
                enqueueCommand(DebuggerCommandKind::RequiredBreakpoint,
                               QStringLiteral("breakpoint set --method AdvanceTicks"));
                // Launched directly, not through the shell that "run" uses, so
                // the paths reach the worker as they are.
                enqueueCommand(DebuggerCommandKind::Run, QStringLiteral("process launch --"));
                setStatus(QStringLiteral("Loading scenario in the Reference engine..."));
            }
        } else if (commandInFlight_) {
            // Copied because sendNextCommand will overwrite currentCommand_ while the parsed
            // result is still tied to this command.
            const DebuggerCommand command = currentCommand_;
            commandInFlight_ = false;
            awaitingAnswer_ = false;
            processCommandOutputAsync(command, answer);
            return;
        }
        answerPending_ = false;
        sendNextCommand();
    }
}

}  // namespace quenwick::viewer

/*
 * Keeps the whole state of a debugging session in one Qt object that a view can bind to.
 * Properties are read from the private fields on demand, so a change becomes visible once the
 * notify signal of each affected property is emitted. Step and edit calls feed a queue of LLDB
 * commands; the process output is turned into answers and handed to handlers, which update the
 * execution place and variables. Row ids tie edits and breakpoints to lines whose numbers shift,
 * while generation counters mark asynchronous results that came too late.
 */
#pragma once

#include "viewer/debugger/DebuggerCommand.h"
#include "viewer/debugger/DebuggerOutput.h"
#include "viewer/debugger/SimulationDebuggerTools.h"
#include "viewer/debugger/SourceFile.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <vector>

// The source-level simulation debugger behind the debugger panel. It shows
// the simulation library's own source (embedded in the program), runs the
// reference debug worker under LLDB through a terminal bridge, steps it by
// machine instruction, source line or tick, keeps breakpoints, evaluates
// live line edits in the stopped physics frame, and hands every tick's state
// to the race viewer through `frameProduced`.
//
// Everything runs on the GUI thread. Answers are processed and sources read
// on the global thread pool over copies; a result whose generation is no
// longer the latest is dropped. One LLDB command is in flight at a time.
//
// The members are spread over files by concern: the model and its tree
// here, lines and inline values, live edits, breakpoints, the LLDB session,
// and stepping with the handling of stops.
namespace quenwick::viewer {

class SimulationDebuggerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool available READ available NOTIFY stateChanged)
    Q_PROPERTY(bool preparing READ preparing NOTIFY stateChanged)
    Q_PROPERTY(bool active READ active NOTIFY stateChanged)
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)
    Q_PROPERTY(bool stepping READ stepping NOTIFY stateChanged)
    Q_PROPERTY(bool compiling READ compiling NOTIFY stateChanged)
    Q_PROPERTY(bool loadingReplay READ loadingReplay NOTIFY stateChanged)
    Q_PROPERTY(bool canStepSource READ canStepSource NOTIFY stateChanged)
    Q_PROPERTY(bool canStepTick READ canStepTick NOTIFY stateChanged)
    Q_PROPERTY(QString backendName READ backendName NOTIFY stateChanged)
    Q_PROPERTY(QVariantList fileEntries READ fileEntries NOTIFY filesChanged)
    Q_PROPERTY(QString selectedFilePath READ selectedFilePath NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList lines READ lines NOTIFY linesChanged)
    Q_PROPERTY(int activeLine READ activeLine NOTIFY executionChanged)
    Q_PROPERTY(QString activeFilePath READ activeFilePath NOTIFY executionChanged)
    Q_PROPERTY(QVariantList debugOutput READ debugOutput NOTIFY debugOutputChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    Q_PROPERTY(QString editError READ editError NOTIFY linesChanged)
    Q_PROPERTY(bool hasEdits READ hasEdits NOTIFY filesChanged)
    Q_PROPERTY(qlonglong executionTick READ executionTick NOTIFY executionChanged)
    Q_PROPERTY(bool darkMode READ darkMode WRITE setDarkMode NOTIFY themeChanged)

public:
    using SourceFile = quenwick::viewer::SourceFile;

    explicit SimulationDebuggerModel(QObject* parent = nullptr);
    // Takes the tool paths as given; the other constructor passes the defaults. Reading the
    // sources starts here, so the model is still preparing when construction ends.
    SimulationDebuggerModel(SimulationDebuggerTools tools, QObject* parent);
    ~SimulationDebuggerModel() override;

    bool available() const { return available_; }
    bool preparing() const { return preparing_; }
    bool active() const { return active_; }
    bool running() const { return running_; }
    bool stepping() const { return stepping_; }
    bool compiling() const { return compiling_; }
    bool loadingReplay() const;
    // Depends on the active line and file as well as the session flags, yet its property is
    // notified by stateChanged. Code that moves the execution place therefore has to emit
    // stateChanged besides executionChanged.
    bool canStepSource() const;
    bool canStepTick() const;
    QString backendName() const { return backendName_; }
    QVariantList fileEntries() const;
    QString selectedFilePath() const { return selectedFilePath_; }
    // Each read builds the list anew. It reflects the active line, breakpoints, edits, theme and
    // inline values, so a change to one of these needs linesChanged.
    QVariantList lines() const;
    int activeLine() const { return activeLine_; }
    QString activeFilePath() const { return activeFilePath_; }
    QVariantList debugOutput() const { return debugOutput_; }
    QString statusText() const { return statusText_; }
    QString editError() const { return editError_; }
    bool hasEdits() const;
    qlonglong executionTick() const { return executionTick_; }
    bool darkMode() const { return darkMode_; }
    void setDarkMode(bool dark);

    Q_INVOKABLE bool selectFile(const QString& path);
    Q_INVOKABLE void toggleFolder(const QString& path);
    Q_INVOKABLE bool updateLine(int lineNumber, const QString& text);
    Q_INVOKABLE int insertLineAfter(int lineNumber);
    Q_INVOKABLE bool deleteLine(int lineNumber);
    Q_INVOKABLE bool toggleBreakpoint(const QString& path, int lineNumber);
    Q_INVOKABLE void clearDebugOutput();
    Q_INVOKABLE bool openDebugOutput(int index);
    Q_INVOKABLE void resetEdits();
    Q_INVOKABLE bool stepSubstep();
    Q_INVOKABLE bool stepSourceLine();
    Q_INVOKABLE bool stepTick();

    // Called by the race viewer.
    bool start(const QString& packsDirectory, const QString& replayPath, qint64 horizonMs, const QString& inputScript);
    void stop();
    void setBackendName(const QString& name);
    void play();
    void pause();

    // The source tree is read again; only the latest reading is applied.
    void loadSources();

    // The reference follows the model's own list, which is replaced as a whole when a reading is
    // applied; pointers to single files do not survive that.
    const std::vector<SourceFile>& sourceFiles() const { return files_; }

signals:
    void stateChanged();
    void filesChanged();
    void selectionChanged();
    void linesChanged();
    void executionChanged();
    void debugOutputChanged();
    // The line is a 1-based row of the file selected at that moment.
    void sourceLocationRequested(int line);
    void frameProduced(const QVariantMap& frame);
    void sessionFinished();
    void themeChanged();

private:
    enum class StepMode { None = 0, Substep = 1, SourceLine = 2, Tick = 3 };

    struct FrameVariable {
        QString name;
        QString value;
        QString type;
        QString expression;
        qint64 address = 0;
    };

    // Carries the result of a reading from the pool thread to applyPreparedSources. Files without
    // tools can still be browsed, but available_ then stays false.
    struct PreparedSources {
        std::vector<SourceFile> files;
        bool toolsPresent = false;
    };

    // Model and tree.
    SourceFile* findFile(const QString& path);
    const SourceFile* findFile(const QString& path) const;
    SourceFile* selectedFile();
    void applyPreparedSources(const PreparedSources& prepared);
    void setStatus(const QString& text);
    // Expects activeFilePath_, activeNativeLine_ and executionTick_ to describe the stop already,
    // since these pick the edits that are due.
    void continueAfterStop();

    // Lines and inline values.
    QString inlineValueForLine(const QString& text) const;
    void applyInlineValues(const InlineValuesByPath& valuesByPath);
    void refreshInlineValueCacheAsync(const QVariantList& variables);
    InlineValuesByPath currentLinesByPath() const;

    // Live edits.
    qint64 tickOfChange(const SourceFile& file, int nativeLine) const;
    void executeNextDueEdit();
    void handleExpressionAnswer(const DebuggerCommand& command, const ProcessedDebuggerOutput& output);
    void handleJumpAnswer(const ProcessedDebuggerOutput& output);
    void cancelEditExecution();
    void finishEditExecution();
    void jumpOverOriginalStatement();
    void appendDebugPrints(const DebuggerCommand& command, const QStringList& printed);
    void remapDebugOutput(const SourceFile& file);
    void recomputeActiveLine(const SourceFile& file);
    void clearPendingEdits();

    // Breakpoints.
    bool nativeLineWanted(const SourceFile& file, int nativeLine) const;
    void saveBreakpoints() const;
    void restoreBreakpoints();
    void syncNativeBreakpoints(SourceFile& file);
    void requestNativeBreakpoint(SourceFile& file, int nativeLine);
    void interruptRunningCommand();
    int resolvedLineOf(const SourceFile& file, const QString& answer) const;
    void handleBreakpointSetAnswer(const DebuggerCommand& command, const ProcessedDebuggerOutput& output);
    void handleLineLookupAnswer(const DebuggerCommand& command, const ProcessedDebuggerOutput& output);
    void handleBreakpointDeleteAnswer(const DebuggerCommand& command, const ProcessedDebuggerOutput& output);
    bool removeBreakpointsAtNativeLine(SourceFile& file, int nativeLine);
    void reportUnresolvedBreakpoint(int nativeLine, const QString& answer);

    // Session.
    void stopSession(bool restart);
    void launchSession();
    void failSession(const QString& message);
    void enqueueCommand(DebuggerCommandKind kind, const QString& text, const QString& subject = {}, int number = 0,
                        const QString& debugPrintId = {}, qint64 payload = 0, int nativeLine = 0);
    void sendNextCommand();
    void processLldbOutput();
    void readLldbOutput();
    void handleLldbError();
    void handleLldbFinished(int exitCode, QProcess::ExitStatus status);
    bool writeInputScript();
    void removeInputScript();
    void clearStepping();
    QString workerProgramPath() const;

    // Stepping and stops.
    bool beginStep(StepMode mode);
    void issueStepCommand();
    // Does nothing while a timer is waiting, an answer is awaited or a compilation is under way,
    // so repeated calls yield one step.
    void scheduleContinuousStep();
    void continuousStep();
    void endStep();
    void processCommandOutputAsync(const DebuggerCommand& command, const QString& answer);
    void completeCommandOutput(const DebuggerCommand& command, const ProcessedDebuggerOutput& output);
    void handleCommandAnswer(const DebuggerCommand& command, const ProcessedDebuggerOutput& output);
    void handleExecutionStop(const ProcessedDebuggerOutput& output);
    void handleTickBoundaryStop();
    void handleSourceStop(const QString& stopFile, int line);
    void applyFrameVariables(const ProcessedDebuggerOutput& output);
    void emitStateFrame(const QVariantMap& frame);
    void clearExecutionLocation();
    void clearFrameVariables();
    void requestFrameVariables();
    bool editDueAt(const SourceFile& file, int nativeLine) const;
    bool editsDueAtStop() const;
    QString executionContextName() const;

    SimulationDebuggerTools tools_;
    std::vector<SourceFile> files_;
    std::vector<FrameVariable> frameVariables_;
    // Holds folder paths, not tree positions, so the open folders outlast a reload of the sources.
    QSet<QString> expandedFolders_;
    // Each entry is a map; openDebugOutput() needs its path and line, and refuses entries whose
    // file is not in the tree.
    QVariantList debugOutput_;
    QSet<QString> visitedLocations_;
    QSet<QString> pendingBreakpointKeys_;
    QHash<QString, int> breakpointIdsByKey_;
    QList<DebuggerCommand> commandQueue_;
    DebuggerCommand currentCommand_;
    QProcess lldb_;
    QString selectedFilePath_;
    QString backendName_ = QStringLiteral("Reference");
    QString statusText_;
    QString editError_;
    QString lldbOutput_;
    QString sessionPacksDirectory_;
    QString sessionReplayPath_;
    QString inputScriptPath_;
    qint64 sessionHorizonMs_ = 6000;
    QString requestedPacksDirectory_;
    QString requestedReplayPath_;
    QString requestedInputScript_;
    qint64 requestedHorizonMs_ = 6000;
    QString stopLocationKey_;
    int activeLine_ = -1;
    int activeNativeLine_ = -1;
    QString activeFilePath_;
    // Decides which edits apply: an edit stamped with tick 250 is left out at 249 and takes effect
    // at 250 and later.
    qint64 executionTick_ = 0;
    QString breakpointStopKey_;
    // False during a reading; afterwards true if the tools exist and at least one file was found.
    bool available_ = false;
    bool preparing_ = false;
    bool active_ = false;
    bool running_ = false;
    bool stepping_ = false;
    bool compiling_ = false;
    bool setupSent_ = false;
    int promptsBeforeSetup_ = 0;
    bool commandInFlight_ = false;
    bool awaitingAnswer_ = false;
    // Set from arming the timer until it fires, so that overlapping requests cannot double the
    // pace.
    bool continuousStepScheduled_ = false;
    bool pauseRequested_ = false;
    bool interruptRequested_ = false;
    bool answerPending_ = false;
    bool outputTaskRunning_ = false;
    bool atTickBoundary_ = false;
    bool hasFrame_ = false;
    bool quitting_ = false;
    // Remembers a start that could not begin yet; applyPreparedSources() launches it once the
    // sources are ready and no process is running.
    bool startRequested_ = false;
    bool darkMode_ = false;
    // Raised when new work starts, and the value travels with the task; a result holding an older
    // value is dropped.
    qint64 sourcePreparationGeneration_ = 0;
    qint64 sessionGeneration_ = 0;
    qint64 quitGeneration_ = 0;
    // Unlike with the generations, a mismatch here leads to a new computation, since the variables
    // are still current and only the text moved on.
    qint64 textRevision_ = 0;
    qint64 inlineValuesGeneration_ = 0;
    qint64 debugOutputSequence_ = 0;
    // Row ids are the keys of liveEdits and breakpointLineIds, so an id must stay with its row
    // when numbers shift and must not be given out twice.
    qint64 nextLineId_ = kFirstInsertedLineId;
    // Ids instead of row numbers, gathered afresh at each stop where edits are checked, in the
    // order of the rows.
    QList<qint64> pendingEditLineIds_;
    int pendingEditCursor_ = 0;
    bool applyingEdits_ = false;
    // True when the statement at the stop is deleted or replaced by an edit that is due; an
    // inserted row by itself leaves it false.
    bool skipOriginalStatement_ = false;
    StepMode stepMode_ = StepMode::None;
};

}  // namespace quenwick::viewer

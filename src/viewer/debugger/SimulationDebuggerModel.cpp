/*
 * Builds the debugger model, fills it with the source tree and decides what happens after a stop.
 * Reading the tree runs on a pool thread; its result replaces the files on the object's own
 * thread, and a start requested meanwhile is launched from there. Look-ups hand out pointers into
 * the file list, so they last only until the next reading is applied. When execution stops at a
 * line, edits due there run first; otherwise the next step command goes out at once, or a short
 * timer keeps a continuous run going.
 */
#include "viewer/debugger/SimulationDebuggerModel.h"

#include "viewer/debugger/SourceTree.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QFutureWatcher>
#include <QtCore/QTimer>

#include <algorithm>

// The embedded tree is a resource of this static library; registering it by
// hand makes it readable whatever the link order did with its initialiser.
static void RegisterSimulationDebugSources()
{
    // The macro declares a function at the point of use, so it has to be called from outside any
    // namespace.
    Q_INIT_RESOURCE(simulation_debug_sources);
}

namespace quenwick::viewer {

namespace simulation_debugger_model_detail {

const QString kDefaultFile = QStringLiteral("src/simulation/runtime/ReplaySimulationRuntime.cpp");
// Gives the event loop room between two steps; at 8 ms this timer starts at most about 125 steps a
// second.
constexpr int kContinuousStepDelayMs = 8;

}  // namespace simulation_debugger_model_detail

SimulationDebuggerModel::SimulationDebuggerModel(QObject* parent)
    : SimulationDebuggerModel(DefaultSimulationDebuggerTools(), parent)
{
}

SimulationDebuggerModel::SimulationDebuggerModel(SimulationDebuggerTools tools, QObject* parent)
    : QObject(parent), tools_(std::move(tools))
{
    RegisterSimulationDebugSources();
    expandedFolders_ = {QStringLiteral("src"), QStringLiteral("src/simulation"), QStringLiteral("src/simulation/runtime"),
                        QStringLiteral("src/engine"), QStringLiteral("src/engine/physics")};
    // Error output joins standard output, so readLldbOutput receives both as one stream.
    lldb_.setProcessChannelMode(QProcess::MergedChannels);
    connect(&lldb_, &QProcess::readyReadStandardOutput, this, &SimulationDebuggerModel::readLldbOutput);
    connect(&lldb_, &QProcess::errorOccurred, this, &SimulationDebuggerModel::handleLldbError);
    connect(&lldb_, &QProcess::finished, this, &SimulationDebuggerModel::handleLldbFinished);
    loadSources();
}

SimulationDebuggerModel::~SimulationDebuggerModel()
{
    stopSession(false);
    if (lldb_.state() != QProcess::NotRunning) {
        // Killing the process makes it emit errorOccurred and finished, which must not reach the
        // handlers of an object being destroyed.
        lldb_.disconnect(this);
        lldb_.kill();
        lldb_.waitForFinished(1000);
    }
    removeInputScript();
}

bool SimulationDebuggerModel::loadingReplay() const
{
    // The state is derived from the status text, so wherever this message is set its wording has
    // to match to the letter.
    return active_ && statusText_ == QStringLiteral("Loading scenario in the Reference engine...");
}

bool SimulationDebuggerModel::canStepTick() const
{
    return active_ && hasFrame_ && !running_ && !stepping_ && !compiling_;
}

bool SimulationDebuggerModel::canStepSource() const
{
    return canStepTick() && activeLine_ > 0 && findFile(activeFilePath_) != nullptr;
}

QVariantList SimulationDebuggerModel::fileEntries() const
{
    return FileTreeEntries(files_, {expandedFolders_, selectedFilePath_, activeFilePath_});
}

bool SimulationDebuggerModel::hasEdits() const
{
    return std::any_of(files_.begin(), files_.end(), [](const SourceFile& file) { return file.HasEdits(); });
}

void SimulationDebuggerModel::setDarkMode(bool dark)
{
    if (dark == darkMode_) {
        return;
    }
    darkMode_ = dark;
    emit themeChanged();
    emit linesChanged();
}

bool SimulationDebuggerModel::selectFile(const QString& path)
{
    if (findFile(path) == nullptr) {
        return false;
    }
    if (selectedFilePath_ != path) {
        selectedFilePath_ = path;
        emit selectionChanged();
        emit linesChanged();
    }
    return true;
}

void SimulationDebuggerModel::toggleFolder(const QString& path)
{
    if (!expandedFolders_.remove(path)) {
        expandedFolders_.insert(path);
    }
    emit filesChanged();
}

bool SimulationDebuggerModel::openDebugOutput(int index)
{
    if (index < 0 || index >= debugOutput_.size()) {
        return false;
    }
    const QVariantMap entry = debugOutput_[index].toMap();
    const QString path = entry.value(QStringLiteral("path")).toString();
    // An entry without a line converts to 0 and is turned away by the check below.
    const int line = entry.value(QStringLiteral("line")).toInt();
    if (line < 1 || findFile(path) == nullptr) {
        return false;
    }
    if (selectedFilePath_ != path) {
        selectedFilePath_ = path;
        emit selectionChanged();
        emit linesChanged();
    }
    // Comes after the selection signals so that directly connected views already show the file the
    // line belongs to.
    emit sourceLocationRequested(line);
    return true;
}

SimulationDebuggerModel::SourceFile* SimulationDebuggerModel::findFile(const QString& path)
{
    const auto found =
        std::find_if(files_.begin(), files_.end(), [&path](const SourceFile& file) { return file.path == path; });
    return found == files_.end() ? nullptr : &*found;
}

const SimulationDebuggerModel::SourceFile* SimulationDebuggerModel::findFile(const QString& path) const
{
    return const_cast<SimulationDebuggerModel*>(this)->findFile(path);
}

SimulationDebuggerModel::SourceFile* SimulationDebuggerModel::selectedFile()
{
    return findFile(selectedFilePath_);
}

// Signals only a real change. loadSources and applyPreparedSources assign the text directly
// because they emit stateChanged themselves.
void SimulationDebuggerModel::setStatus(const QString& text)
{
    if (statusText_ != text) {
        statusText_ = text;
        emit stateChanged();
    }
}

void SimulationDebuggerModel::loadSources()
{
    // Each call outdates the readings before it: if a second starts while the first runs, the
    // first result carries 1 against 2 and is dropped.
    const qint64 generation = ++sourcePreparationGeneration_;
    available_ = false;
    preparing_ = true;
    statusText_ = QStringLiteral("Preparing the real reference engine source...");
    emit stateChanged();

    const QString sourceRoot = tools_.sourceRoot;
    const QString workerSourceRoot = QDir::cleanPath(tools_.workerSourceRoot);
    const QStringList tools{workerProgramPath(), tools_.lldbPath, tools_.terminalBridgePath};

    auto* watcher = new QFutureWatcher<PreparedSources>(this);
    connect(watcher, &QFutureWatcher<PreparedSources>::finished, this, [this, watcher, generation] {
        const PreparedSources prepared = watcher->result();
        watcher->deleteLater();
        if (generation == sourcePreparationGeneration_) {
            applyPreparedSources(prepared);
        }
    });
    watcher->setFuture(QtConcurrent::run([sourceRoot, workerSourceRoot, tools] {
        PreparedSources prepared;
        prepared.files = ReadSourceTree(sourceRoot, workerSourceRoot);
        prepared.toolsPresent = std::all_of(tools.begin(), tools.end(),
                                            [](const QString& path) { return QFileInfo::exists(path); });
        return prepared;
    }));
}

void SimulationDebuggerModel::applyPreparedSources(const PreparedSources& prepared)
{
    using namespace simulation_debugger_model_detail;
    files_ = prepared.files;
    // Makes inline values computed over the old files fail their revision check and be computed
    // anew.
    ++textRevision_;
    selectedFilePath_ = findFile(kDefaultFile) != nullptr ? kDefaultFile
                        : files_.empty()                  ? QString()
                                                          : files_.front().path;
    available_ = prepared.toolsPresent && !files_.empty();
    preparing_ = false;
    // Precedes the signals so that listeners read the files with whatever this changes already in
    // place.
    restoreBreakpoints();
    statusText_ = available_ ? QStringLiteral("Real reference engine source is ready.")
                             : QStringLiteral("Native source debugging requires the reference worker, LLDB, and a "
                                              "terminal bridge.");
    emit selectionChanged();
    emit filesChanged();
    emit linesChanged();
    emit stateChanged();
    // A start asked for during preparation is taken up here. Without the tools it is dropped;
    // while an older process still runs it stays pending.
    if (startRequested_) {
        if (!available_) {
            startRequested_ = false;
        } else if (lldb_.state() == QProcess::NotRunning) {
            launchSession();
        }
    }
}

void SimulationDebuggerModel::continueAfterStop()
{
    SourceFile* file = findFile(activeFilePath_);
    if (file != nullptr && activeNativeLine_ > 0) {
        pendingEditLineIds_.clear();
        pendingEditCursor_ = 0;
        skipOriginalStatement_ = false;
        // Deleted lines are looked up by native line, not by row. One deleted at tick 100 is
        // skipped from tick 100 on, and still runs at tick 99.
        const auto deleted = file->deletedLines.constFind(activeNativeLine_);
        if (deleted != file->deletedLines.cend() && deleted->executable && deleted->tick <= executionTick_) {
            skipOriginalStatement_ = true;
        }
        // Several rows can share a native line, and they are queued from top to bottom. An edited
        // embedded row replaces the original statement; an inserted row, numbered 0, runs without
        // causing it to be skipped.
        for (int row = 0; row < file->RowCount(); ++row) {
            const auto edit = file->liveEdits.constFind(file->lineIds[row]);
            if (edit != file->liveEdits.cend() && edit->tick <= executionTick_ &&
                file->nativeLineNumbers[row] == activeNativeLine_) {
                pendingEditLineIds_.push_back(file->lineIds[row]);
                if (file->embeddedLineNumbers[row] > 0) {
                    skipOriginalStatement_ = true;
                }
            }
        }
        // A deleted statement alone is enough to enter here, and the list of edits may then be
        // empty.
        if (!pendingEditLineIds_.isEmpty() || skipOriginalStatement_) {
            applyingEdits_ = true;
            if (!editError_.isNull()) {
                editError_.clear();
            }
            executeNextDueEdit();
            return;
        }
        // No edit is due, so a single step under way sends its next command without the delay.
        if (stepping_) {
            issueStepCommand();
            return;
        }
    }
    scheduleContinuousStep();
}

void SimulationDebuggerModel::scheduleContinuousStep()
{
    using namespace simulation_debugger_model_detail;
    if (!active_ || !running_ || compiling_ || awaitingAnswer_ || continuousStepScheduled_) {
        return;
    }
    continuousStepScheduled_ = true;
    const qint64 generation = sessionGeneration_;
    QTimer::singleShot(kContinuousStepDelayMs, this, [this, generation] {
        // A timer from an ended session leaves the flag untouched, since it may by now belong to
        // the new session's timer.
        if (generation != sessionGeneration_) {
            return;
        }
        // Cleared first, or a step that schedules its successor would be refused.
        continuousStepScheduled_ = false;
        continuousStep();
    });
}

}  // namespace quenwick::viewer

/*
 * Declares the object that QML binds to, together with the services it can be built with. Getters
 * read either fields kept here or one of the owned parts: the plain settings, the configuration
 * store, the target models and the run. For validation these values are gathered into one request,
 * and the outcome, combined with the run and extraction states, gives canStart. Discovery and
 * extraction work on threads of their own and hand their results back through queued calls, so the
 * fields are changed on the controller's thread and need no lock.
 */
#pragma once

#include "app/configuration/PlainSearchSettings.h"
#include "app/configuration/SearchConfigurationStore.h"
#include "app/controller/SimulationBackendChoice.h"
#include "app/results/SearchResultRecords.h"
#include "app/run/SearchRun.h"
#include "app/targets/cuboid/CuboidTargetModel.h"
#include "app/targets/custom_volume/CustomVolumeTargetModel.h"
#include "app/targets/pose/PoseTargetModel.h"
#include "app/targets/TargetKinds.h"
#include "app/targets/TargetModelSet.h"
#include "app/validation/SearchRequestValidation.h"
#include "inputs/script/DebuggerInputScript.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtGui/QVector3D>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quenwick::app {

// A forward declaration is enough: a shared_ptr takes its deleter when it is created, so this
// header need not include the dialogs.
class FileChooser;

// What the program gives the controller; tests give a chooser of their own
// and the places discovery may look at.
struct SearchControllerServices {
    // Null: Qt's dialogs.
    std::shared_ptr<FileChooser> fileChooser;
    // Absent: the game's usual install places, once per process.
    std::optional<QStringList> discoveryCandidates;
    // What the start found wrong before the controller existed (its settings
    // files); the first status says it.
    QString startupNotice;
};

// The number of search threads offered by default: what the platform
// reports, at least 1 and at most 256.
unsigned clampedHardwareConcurrency(unsigned reported);

// The object behind the search page: it holds and persists every search
// setting, validates them into a request, runs the search on a thread of its
// own and publishes what the search reports. It also extracts a replay's
// inputs as the base script, looks for the game's Packs directory, and owns
// a model per kind of target. GUI thread only.
class SearchController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString packsDirectory READ packsDirectory WRITE setPacksDirectory NOTIFY packsDirectoryChanged)
    Q_PROPERTY(QString autoDetectedPacksDirectory READ autoDetectedPacksDirectory NOTIFY
                   autoDetectedPacksDirectoryChanged)
    Q_PROPERTY(QString replayPath READ replayPath WRITE setReplayPath NOTIFY replayPathChanged)
    Q_PROPERTY(QString baseInputScript READ baseInputScript WRITE setBaseInputScript NOTIFY baseInputScriptChanged)
    Q_PROPERTY(QString baseInputScriptError READ baseInputScriptError NOTIFY baseInputScriptChanged)
    Q_PROPERTY(bool canUndoBaseInputScript READ canUndoBaseInputScript NOTIFY baseInputScriptChanged)
    Q_PROPERTY(bool extractingReplayInputs READ extractingReplayInputs NOTIFY replayInputStateChanged)
    Q_PROPERTY(bool canExtractReplayInputs READ canExtractReplayInputs NOTIFY replayInputStateChanged)
    Q_PROPERTY(QString replayInputStatusText READ replayInputStatusText NOTIFY replayInputStateChanged)
    Q_PROPERTY(QVariantList simulationBackendOptions READ simulationBackendOptions CONSTANT)
    Q_PROPERTY(QString simulationBackendId READ simulationBackendId WRITE setSimulationBackendId NOTIFY
                   simulationBackendIdChanged)
    Q_PROPERTY(QString simulationHorizonMs READ simulationHorizonMs WRITE setSimulationHorizonMs NOTIFY
                   simulationHorizonMsChanged)
    Q_PROPERTY(QString conditionScript READ conditionScript WRITE setConditionScript NOTIFY conditionScriptChanged)
    Q_PROPERTY(QString cpuWorkerCount READ cpuWorkerCount WRITE setCpuWorkerCount NOTIFY cpuWorkerCountChanged)
    Q_PROPERTY(QString cudaParallelSampleCount READ cudaParallelSampleCount WRITE setCudaParallelSampleCount NOTIFY
                   cudaParallelSampleCountChanged)
    Q_PROPERTY(bool cudaCalibrationEnabled READ cudaCalibrationEnabled WRITE setCudaCalibrationEnabled NOTIFY
                   cudaCalibrationEnabledChanged)
    Q_PROPERTY(bool cudaSessionSpecializationEnabled READ cudaSessionSpecializationEnabled WRITE
                   setCudaSessionSpecializationEnabled NOTIFY cudaSessionSpecializationEnabledChanged)
    Q_PROPERTY(bool randomizeSeedsOnStart READ randomizeSeedsOnStart WRITE setRandomizeSeedsOnStart NOTIFY
                   randomizeSeedsOnStartChanged)
    Q_PROPERTY(bool drawTargetsThroughBlocks READ drawTargetsThroughBlocks WRITE setDrawTargetsThroughBlocks NOTIFY
                   drawTargetsThroughBlocksChanged)
    Q_PROPERTY(bool darkMode READ darkMode WRITE setDarkMode NOTIFY darkModeChanged)
    Q_PROPERTY(QVariantList searchAlgorithmOptions READ searchAlgorithmOptions CONSTANT)
    Q_PROPERTY(QVariantList modifierOptions READ modifierOptions CONSTANT)
    Q_PROPERTY(QVariantList evaluationTargetOptions READ evaluationTargetOptions CONSTANT)
    Q_PROPERTY(QString searchAlgorithmId READ searchAlgorithmId WRITE setSearchAlgorithmId NOTIFY
                   searchAlgorithmIdChanged)
    Q_PROPERTY(QString evaluationTargetId READ evaluationTargetId WRITE setEvaluationTargetId NOTIFY
                   evaluationTargetIdChanged)
    Q_PROPERTY(QVariantMap searchAlgorithmSettings READ searchAlgorithmSettings NOTIFY searchAlgorithmSettingsChanged)
    Q_PROPERTY(QVariantList modifierPasses READ modifierPasses NOTIFY modifierPassesChanged)
    Q_PROPERTY(QVariantMap evaluationTargetSettings READ evaluationTargetSettings NOTIFY
                   evaluationTargetSettingsChanged)
    Q_PROPERTY(quenwick::app::CuboidTargetModel* cuboidTargets READ cuboidTargets CONSTANT)
    Q_PROPERTY(quenwick::app::CustomVolumeTargetModel* customVolumeTargets READ customVolumeTargets CONSTANT)
    Q_PROPERTY(bool customVolumeDrawing READ customVolumeDrawing NOTIFY customVolumeDrawingChanged)
    Q_PROPERTY(quenwick::app::PoseTargetModel* poseTargets READ poseTargets CONSTANT)
    Q_PROPERTY(bool canStart READ canStart NOTIFY canStartChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(bool stopping READ stopping NOTIFY stoppingChanged)
    Q_PROPERTY(bool progressIndeterminate READ progressIndeterminate NOTIFY progressChanged)
    Q_PROPERTY(double progressValue READ progressValue NOTIFY progressChanged)
    Q_PROPERTY(QString validationMessage READ validationMessage NOTIFY validationChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(bool liveMetricsVisible READ liveMetricsVisible NOTIFY metricsChanged)
    Q_PROPERTY(QString iterationCountText READ iterationCountText NOTIFY metricsChanged)
    Q_PROPERTY(QString throughputText READ throughputText NOTIFY metricsChanged)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY metricsChanged)
    Q_PROPERTY(QString resultText READ resultText NOTIFY resultChanged)
    Q_PROPERTY(QString bestInputsText READ bestInputsText NOTIFY resultChanged)

public:
    static constexpr int kUndoLimit = 100;
    // Interval of the single-shot timer that writes the base script. An edit still inside this
    // delay when the controller is destroyed is written by the destructor.
    static constexpr int kBaseScriptSaveDelayMs = 350;

    // Same as passing empty services: Qt's dialogs, the default discovery places and no startup
    // notice.
    explicit SearchController(QObject* parent = nullptr);
    // Takes the services by value so that the chooser can be moved out of them; the candidates and
    // the notice are read afterwards in the constructor's body.
    explicit SearchController(SearchControllerServices services, QObject* parent = nullptr);
    // Blocks until the discovery and extraction threads have ended, so closing can take as long as
    // a running extraction.
    ~SearchController() override;

    QString packsDirectory() const { return plain_.packsDirectory(); }
    // Empty until discovery finds a directory. It is kept apart from packsDirectory, which a find
    // leaves unchanged.
    QString autoDetectedPacksDirectory() const { return autoDetectedPacksDirectory_; }
    QString replayPath() const { return plain_.replayPath(); }
    QString baseInputScript() const { return baseInputScript_; }
    QString baseInputScriptError() const { return baseInputScriptError_; }
    // Derived from the history, so a change to baseScriptHistory_ has to be followed by
    // baseInputScriptChanged for bindings to notice.
    bool canUndoBaseInputScript() const { return !baseScriptHistory_.isEmpty(); }
    bool extractingReplayInputs() const { return extractingReplayInputs_; }
    // Its notifier is replayInputStateChanged, so a change to anything it depends on must emit
    // that signal.
    bool canExtractReplayInputs() const;
    QString replayInputStatusText() const { return replayInputStatusText_; }
    QVariantList simulationBackendOptions() const;
    QString simulationBackendId() const;
    QString simulationHorizonMs() const { return plain_.simulationHorizonMs(); }
    QString conditionScript() const { return conditionScript_; }
    QString cpuWorkerCount() const { return plain_.cpuWorkerCount(); }
    QString cudaParallelSampleCount() const { return plain_.cudaParallelSampleCount(); }
    bool cudaCalibrationEnabled() const { return plain_.cudaCalibrationEnabled(); }
    bool cudaSessionSpecializationEnabled() const { return plain_.cudaSessionSpecializationEnabled(); }
    bool randomizeSeedsOnStart() const { return plain_.randomizeSeedsOnStart(); }
    bool drawTargetsThroughBlocks() const { return plain_.drawTargetsThroughBlocks(); }
    bool darkMode() const { return plain_.darkMode(); }
    // Declared CONSTANT like the two option lists after it: QML bindings get no change signal, so
    // the list must stay the same for the controller's life.
    QVariantList searchAlgorithmOptions() const { return store_.searchAlgorithmOptions(); }
    QVariantList modifierOptions() const { return store_.modifierOptions(); }
    QVariantList evaluationTargetOptions() const { return store_.evaluationTargetOptions(); }
    QString searchAlgorithmId() const { return store_.searchAlgorithmId(); }
    QString evaluationTargetId() const { return store_.evaluationTargetId(); }
    QVariantMap searchAlgorithmSettings() const { return store_.searchAlgorithmSettings(); }
    QVariantList modifierPasses() const { return store_.modifierPasses(); }
    QVariantMap evaluationTargetSettings() const { return store_.evaluationTargetSettings(); }
    // The property is CONSTANT, so QML may hold on to the pointer; the model must not be replaced
    // while the controller lives.
    CuboidTargetModel* cuboidTargets() const { return targets_.typed<CuboidTargetModel>(); }
    CustomVolumeTargetModel* customVolumeTargets() const { return targets_.typed<CustomVolumeTargetModel>(); }
    // Uses the model without a null check, so the target set must contain the custom volume kind.
    bool customVolumeDrawing() const { return customVolumeTargets()->drawing(); }
    PoseTargetModel* poseTargets() const { return targets_.typed<PoseTargetModel>(); }
    // Has no stored value to compare with. Code that changes one of the three inputs reads
    // canStart before and after, and emits canStartChanged if the two differ. With a valid request
    // and no run, starting an extraction turns it from true to false.
    bool canStart() const { return validationPassed_ && !run_.running() && !extractingReplayInputs_; }
    bool running() const { return run_.running(); }
    bool stopping() const { return run_.stopping(); }
    bool progressIndeterminate() const { return run_.progressIndeterminate(); }
    double progressValue() const { return run_.progressValue(); }
    // Empty when the request is valid, but also before the first validation; validationPassed_
    // tells the two apart.
    QString validationMessage() const { return validationMessage_; }
    // Begins as "Ready", or as the startup notices joined by spaces.
    QString statusText() const { return statusText_; }
    bool liveMetricsVisible() const { return run_.liveMetricsVisible(); }
    QString iterationCountText() const { return run_.iterationCountText(); }
    QString throughputText() const { return run_.throughputText(); }
    QString elapsedText() const { return run_.elapsedText(); }
    QString resultText() const { return run_.resultText(); }
    QString bestInputsText() const { return run_.bestInputsText(); }

    // The model of the kind with that id, for QML and for kinds without a
    // property of their own; null for an unknown id. The controller keeps it.
    Q_INVOKABLE QObject* targetModel(const QString& kindId) const { return targets_.modelOf(kindId); }

    // The last successful search's result; released at each start.
    SearchCompletionPtr lastCompletion() const { return run_.lastCompletion(); }
    // The current settings as the search would run them, or the first problem.
    SearchRequestValidation validateSearchRequest() const;

public slots:
    void setPacksDirectory(const QString& value);
    void setReplayPath(const QString& value);
    void setBaseInputScript(const QString& value);
    void setSimulationBackendId(const QString& value);
    void setSimulationHorizonMs(const QString& value);
    void setConditionScript(const QString& value);
    void setCpuWorkerCount(const QString& value);
    void setCudaParallelSampleCount(const QString& value);
    void setCudaCalibrationEnabled(bool value);
    void setCudaSessionSpecializationEnabled(bool value);
    void setRandomizeSeedsOnStart(bool value);
    void setDrawTargetsThroughBlocks(bool value);
    void setDarkMode(bool value);
    void setSearchAlgorithmId(const QString& value);
    void setEvaluationTargetId(const QString& value);
    void browseForPacksDirectory();
    void applyAutoDetectedPacksDirectory();
    void browseForReplay();
    QString formatCompactNumber(double value) const;
    // Returns at once; the script arrives later through onReplayInputsExtracted. A call is ignored
    // while extraction is not possible or the previous thread has not been cleared away.
    void extractReplayInputs();
    bool undoBaseInputScript();
    void setSearchAlgorithmSetting(const QString& key, const QString& value);
    void addModifierPass(const QString& id);
    void removeModifierPass(int index);
    void moveModifierPass(int fromIndex, int toIndex);
    void setModifierPassId(int index, const QString& id);
    void setModifierPassSetting(int index, const QString& key, const QString& value);
    void setEvaluationTargetSetting(const QString& key, const QString& value);
    // Frames the selected target of the kind with that id; see
    // targetFocusRequested.
    void focusSelectedTarget(const QString& kindId);
    void focusSelectedCuboid();
    void focusSelectedCustomVolume();
    void beginCustomVolumeDrawing();
    void finishCustomVolumeDrawing();
    void cancelCustomVolumeDrawing();
    void focusSelectedPoseTarget();
    void startSearch();
    void stopSearch();

signals:
    void packsDirectoryChanged();
    void autoDetectedPacksDirectoryChanged();
    void replayPathChanged();
    // Notifies for the script, its error and the undo state alike, so it is due when any of the
    // three changes, even if the text is the same.
    void baseInputScriptChanged();
    // Covers the extracting flag, the permission to extract and the status text. One extraction
    // emits it several times, as the flag and the text change separately.
    void replayInputStateChanged();
    void simulationBackendIdChanged();
    void simulationHorizonMsChanged();
    void conditionScriptChanged();
    void cpuWorkerCountChanged();
    void cudaParallelSampleCountChanged();
    void cudaCalibrationEnabledChanged();
    void cudaSessionSpecializationEnabledChanged();
    void randomizeSeedsOnStartChanged();
    void drawTargetsThroughBlocksChanged();
    void darkModeChanged();
    void searchAlgorithmIdChanged();
    void evaluationTargetIdChanged();
    void searchAlgorithmSettingsChanged();
    void modifierPassesChanged();
    void evaluationTargetSettingsChanged();
    // The validation and extraction code emit this only when the value really flips, so a handler
    // can treat it as a transition.
    void canStartChanged();
    void runningChanged();
    // Any one of these run signals may stand for several properties: this one covers both the
    // indeterminate flag and the value.
    void stoppingChanged();
    void progressChanged();
    // Follows the message text, not the verdict, so it also fires when one problem replaces
    // another.
    void validationChanged();
    void statusChanged();
    // One signal for the visibility of the live metrics and their three texts.
    void metricsChanged();
    void resultChanged();
    // The type is spelled with its full namespace, here and in the next signal, because Qt can
    // match signal argument types by name.
    void searchImprovement(quenwick::app::SearchImprovementPtr improvement);
    void searchCompleted(quenwick::app::SearchCompletionPtr completion);
    // Every frame request, whatever its kind: also each of the kinds' own
    // signals below.
    void targetFocusRequested(const QString& kindId, const QVector3D& center, const QVector3D& size);
    void cuboidFocusRequested(const QVector3D& center, const QVector3D& size);
    void customVolumeFocusRequested(const QVector3D& center, const QVector3D& size);
    // Relayed directly from the custom volume model's drawingChanged; the controller keeps no
    // drawing flag of its own.
    void customVolumeDrawingChanged();
    void poseTargetFocusRequested(const QVector3D& center, const QVector3D& size);

private:
    // Construction and persistence.
    void initializeFromSettings(const std::optional<QStringList>& discoveryCandidates, QStringList& notices);
    // Returns the stored text, or an empty string plus an entry in notices when it is over the
    // bound. The name is the wording shown to the user, not the settings key.
    QString loadedScript(const char* key, const char* name, QStringList& notices) const;
    // Call after changing anything requestSettings copies or the store holds; otherwise the
    // message and canStart go stale.
    void refreshValidation();
    // A copy of the current values, so later edits do not reach a request already made from it.
    SearchRequestSettings requestSettings() const;
    // Offers every kind's model to the sync below, which acts on the chosen kind alone.
    void syncEvaluationTargets();
    // Copies the model's selected target into the store's evaluation settings and validates again
    // if a value changed.
    void syncEvaluationTarget(const TargetKind& kind, const QObject& model);
    // Each kind's own frame signal also reaches targetFocusRequested.
    void connectFocusSignals();
    // Must run before the members are destroyed, since the workers call back into this object.
    void stopBackgroundThreads();
    void writeBaseInputScript() const;

    // Edits.
    void setStatusText(const QString& text);
    // False, with the reason as the status, for a script beyond the bound.
    bool acceptsScript(const QString& text, const char* name);
    void replaceBaseInputScript(const QString& text, bool recordUndo);
    void checkBaseInputScript();
    void forwardEvaluationTargetSetting(const QString& key, const QString& value);

    // The run.
    void connectRun();
    void onRunningChanged();
    void onCudaBatchSizeChanged(std::uint32_t batchSize);

    // Replay input extraction.
    void onReplayInputsExtracted(const QString& packsDirectory, const QString& replayPath, const QString& script,
                                 const QString& error);
    // Emits only when the text differs, so repeating a status costs no update.
    void setReplayInputStatus(const QString& text);

    // Packs directory discovery.
    void scheduleAutoDetectPacksDirectory(const std::optional<QStringList>& candidates);
    // Runs from the event loop after the constructor has returned, and checks again that no
    // directory has been set meanwhile.
    void startPacksDirectoryDiscovery(const std::optional<QStringList>& candidates);
    // Runs on the controller's thread. An empty directory means that nothing was found and changes
    // nothing.
    void onPacksDirectoryDiscovered(const QString& directory);

    // Holds defaults until initializeFromSettings calls read(), so nothing before that point may
    // rely on the user's values.
    PlainSearchSettings plain_;
    QString autoDetectedPacksDirectory_;
    QString baseInputScript_;
    // Travels with the script into each request, so it must describe the current baseInputScript_
    // and not an earlier text.
    QString baseInputScriptError_;
    QStringList baseScriptHistory_;
    QString replayInputStatusText_;
    QString conditionScript_;
    // Until the stored settings are read.
    bool loadingSettings_ = true;
    // The target models' settings callback reads from this store, so it must also outlive them;
    // members are destroyed in reverse order of declaration.
    SearchConfigurationStore store_;
    // Made from the store's settings, so after it.
    TargetModelSet targets_;
    QString validationMessage_;
    QString statusText_;
    // False until the first validation, which keeps canStart false throughout loading even though
    // the message is still empty.
    bool validationPassed_ = false;
    // Limits this controller to one scheduled discovery, including one with candidates of its own,
    // which the process-wide flag does not count.
    bool discoveryScheduled_ = false;
    // Non-null from the start of the walk until its finished handler has run; a second walk is
    // refused in between.
    QPointer<QThread> discoveryThread_;
    // Set at teardown: the walk of the disks stops at its next directory.
    std::shared_ptr<std::atomic<bool>> discoveryCancelled_;
    // Cleared slightly later than extractingReplayInputs_, because the result is queued before the
    // thread finishes. A new extraction asked for in that gap is ignored.
    QPointer<QThread> extractionThread_;
    // Null until initializeFromSettings creates it. The controller is its QObject parent and
    // deletes it.
    QTimer* baseScriptSaveTimer_ = nullptr;
    // Blocks starting a search while set, because the base script may be about to be replaced.
    bool extractingReplayInputs_ = false;
    // Shut down explicitly in stopBackgroundThreads, before member destruction begins.
    SearchRun run_;
    // Set from the services, or to the system dialogs when they bring none.
    std::shared_ptr<FileChooser> fileChooser_;
};

}  // namespace quenwick::app

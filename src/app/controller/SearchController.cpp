/*
 * Starts the controller from the stored settings, keeps its validation result current and shuts it
 * down. Construction reads the settings, loads the two scripts, wires the target models and ends
 * with a first validation. Later changes to the selected target are copied into the configuration
 * store, and a changed copy triggers validation again, which decides whether a search can start.
 * Teardown saves a pending script edit first and then waits for the background threads, because
 * these post their results to the controller.
 */
#include "app/controller/SearchController.h"

#include "app/controller/ApplicationPalette.h"
#include "app/dialogs/FileChooser.h"
#include "app/settings/ApplicationSettings.h"

#include <QtCore/QSettings>

#include <algorithm>
#include <thread>

namespace quenwick::app {

namespace search_controller_detail {

constexpr auto kBaseScriptKey = "inputs/baseScript";
constexpr auto kConditionScriptKey = "search/conditionScript";

// The default is text because the worker count setting is held as a string.
QString workerCountDefault()
{
    return QString::number(clampedHardwareConcurrency(std::thread::hardware_concurrency()));
}

}  // namespace search_controller_detail

unsigned clampedHardwareConcurrency(unsigned reported)
{
    // The standard library reports 0 when it cannot tell the number of threads; the clamp turns
    // that into 1.
    return std::clamp(reported, 1u, kMaximumCpuWorkerCount);
}

SearchController::SearchController(QObject* parent) : SearchController(SearchControllerServices{}, parent) {}

SearchController::SearchController(SearchControllerServices services, QObject* parent)
    : QObject(parent),
      plain_(search_controller_detail::workerCountDefault()),
      targets_([this](const QString& evaluationTargetId) {
          return store_.storedEvaluationTargetSettings(evaluationTargetId);
      }),
      statusText_(QStringLiteral("Ready")),
      discoveryCancelled_(std::make_shared<std::atomic<bool>>(false)),
      fileChooser_(services.fileChooser ? std::move(services.fileChooser)
                                        : std::shared_ptr<FileChooser>(makeSystemFileChooser()))
{
    connectRun();
    QStringList notices{services.startupNotice};
    initializeFromSettings(services.discoveryCandidates, notices);
    notices += describeTargetLoads(targets_.loads());
    // An empty startup notice is dropped here; otherwise it would count as a notice and replace
    // "Ready" with blank text.
    notices.removeAll(QString());
    // Said once: whatever the user does next replaces it.
    if (!notices.isEmpty()) {
        statusText_ = notices.join(u' ');
    }
}

SearchController::~SearchController()
{
    // Only an edit still waiting for its save is written: a window that was
    // only opened leaves the file as it is.
    if (baseScriptSaveTimer_ != nullptr && baseScriptSaveTimer_->isActive()) {
        baseScriptSaveTimer_->stop();
        writeBaseInputScript();
    }
    // Writes out whatever QSettings still holds in memory before the waits below, which may take a
    // while.
    QSettings().sync();
    stopBackgroundThreads();
}

QString SearchController::loadedScript(const char* key, const char* name, QStringList& notices) const
{
    QString script = readStringSetting(key, QString());
    // A script over the bound comes back empty with a notice added. Nothing is written, so the
    // stored text survives.
    if (isWithinScriptBound(script)) {
        return script;
    }
    notices += QStringLiteral("The stored %1 is larger than 16 MiB, the most a script may hold: it was not loaded, "
                              "and stays stored until the script is edited.")
                   .arg(QLatin1String(name));
    return QString();
}

void SearchController::initializeFromSettings(const std::optional<QStringList>& discoveryCandidates,
                                              QStringList& notices)
{
    RegisterSearchResultMetaTypes();
    // The handlers hold the kind and the model by reference, so both must stay alive as long as
    // the connection.
    targets_.forEach([this](const TargetKind& kind, QObject& model) {
        kind.onSelectedTargetChanged(model, this, [this, &kind, &model] { syncEvaluationTarget(kind, model); });
    });
    connect(customVolumeTargets(), &CustomVolumeTargetModel::drawingChanged, this,
            &SearchController::customVolumeDrawingChanged);
    connectFocusSignals();

    // Comes before the palette, the discovery and the validation, which all read plain_.
    plain_.read();
    baseInputScript_ = loadedScript(search_controller_detail::kBaseScriptKey, "base input script", notices);
    checkBaseInputScript();

    baseScriptSaveTimer_ = new QTimer(this);
    baseScriptSaveTimer_->setSingleShot(true);
    baseScriptSaveTimer_->setInterval(kBaseScriptSaveDelayMs);
    connect(baseScriptSaveTimer_, &QTimer::timeout, this, &SearchController::writeBaseInputScript);

    conditionScript_ = loadedScript(search_controller_detail::kConditionScriptKey, "condition script", notices);
    applyApplicationPalette(plain_.darkMode());

    // Needs the stored Packs directory, since a directory already set makes the search for one
    // pointless.
    scheduleAutoDetectPacksDirectory(discoveryCandidates);
    // Runs while loadingSettings_ is still true, so the copies reach the store's memory without
    // being written to the settings file.
    syncEvaluationTargets();
    loadingSettings_ = false;
    // The sync above validates only when a value changed, so this call guarantees a first result.
    refreshValidation();
}

void SearchController::writeBaseInputScript() const
{
    writeSetting(search_controller_detail::kBaseScriptKey, baseInputScript_);
}

SearchRequestSettings SearchController::requestSettings() const
{
    SearchRequestSettings settings;
    settings.packsDirectory = plain_.packsDirectory();
    settings.replayPath = plain_.replayPath();
    settings.simulationHorizonMs = plain_.simulationHorizonMs();
    settings.conditionScript = conditionScript_;
    settings.cpuWorkerCount = plain_.cpuWorkerCount();
    settings.cudaParallelSampleCount = plain_.cudaParallelSampleCount();
    settings.cudaCalibrationEnabled = plain_.cudaCalibrationEnabled();
    settings.cudaSessionSpecializationEnabled = plain_.cudaSessionSpecializationEnabled();
    settings.backend = plain_.simulationBackend();
    settings.baseInputScript = baseInputScript_;
    settings.baseInputScriptError = baseInputScriptError_;
    return settings;
}

SearchRequestValidation SearchController::validateSearchRequest() const
{
    return ValidateSearchRequest(requestSettings(), store_);
}

void SearchController::refreshValidation()
{
    // Taken before validationPassed_ changes, so that a flip can be told from no change. When one
    // problem gives way to another, validationChanged is emitted but canStartChanged is not.
    const bool couldStart = canStart();
    // Only the message: the request would read the base script's events.
    const QString message = SearchRequestProblem(requestSettings(), store_);
    validationPassed_ = message.isEmpty();
    if (message != validationMessage_) {
        validationMessage_ = message;
        emit validationChanged();
    }
    if (canStart() != couldStart) {
        emit canStartChanged();
    }
}

void SearchController::syncEvaluationTargets()
{
    targets_.forEach([this](const TargetKind& kind, const QObject& model) { syncEvaluationTarget(kind, model); });
}

void SearchController::syncEvaluationTarget(const TargetKind& kind, const QObject& model)
{
    // Models of kinds other than the chosen one may change freely; their values are not copied
    // into the current target's settings.
    if (store_.evaluationTargetId() != kind.evaluationTargetId) {
        return;
    }
    const QVariantMap selected = kind.selectedTarget(model);
    bool changed = false;
    for (const QString& name : kind.evaluationKeys) {
        // What the start reads stays in memory: a load writes nothing.
        changed |= store_.setEvaluationTargetSetting(name, selected.value(name).toString(),
                                                     kind.persistEvaluationCopy && !loadingSettings_);
    }
    if (changed) {
        emit evaluationTargetSettingsChanged();
        refreshValidation();
    }
}

void SearchController::stopBackgroundThreads()
{
    // Discovery may be deep in a slow disk: ask its walk to stop first.
    discoveryCancelled_->store(true);
    // Disconnecting first keeps the finished handlers from touching a thread deleted here. The
    // wait is needed because both workers hold a plain pointer to the controller. Extraction is
    // given no cancel flag, so its wait lasts until the extraction returns.
    for (QPointer<QThread>* thread : {&discoveryThread_, &extractionThread_}) {
        if (!thread->isNull()) {
            (*thread)->disconnect(this);
            (*thread)->wait();
            delete thread->data();
            *thread = nullptr;
        }
    }
    run_.shutDown();
}

}  // namespace quenwick::app

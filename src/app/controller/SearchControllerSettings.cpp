// The controller's QML surface: the setters of its own settings, the edits
// of the search composition and the base script's undo history.

#include "app/controller/SearchController.h"

#include "app/controller/ApplicationPalette.h"
#include "app/settings/ApplicationSettings.h"
#include "app/text/CompactNumber.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSettings>

namespace quenwick::app {

namespace search_controller_settings_detail {

bool isReadableDirectory(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && info.isDir() && info.isReadable();
}

bool isReadableFile(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && info.isFile() && info.isReadable();
}

}  // namespace search_controller_settings_detail

QVariantList SearchController::simulationBackendOptions() const
{
    return app::simulationBackendOptions();
}

QString SearchController::simulationBackendId() const
{
    return app::simulationBackendId(simulationBackend_);
}

bool SearchController::canExtractReplayInputs() const
{
    return !run_.running() && !extractingReplayInputs_ &&
           search_controller_settings_detail::isReadableDirectory(packsDirectory_) &&
           search_controller_settings_detail::isReadableFile(replayPath_) &&
           replayPath_.endsWith(QLatin1String(".Replay.Gbx"), Qt::CaseInsensitive);
}

void SearchController::setPacksDirectory(const QString& value)
{
    // Whatever the user sets replaces the suggestion, even the same path.
    if (!autoDetectedPacksDirectory_.isEmpty()) {
        autoDetectedPacksDirectory_.clear();
        emit autoDetectedPacksDirectoryChanged();
    }
    if (value == packsDirectory_) {
        return;
    }
    packsDirectory_ = value;
    writeSetting("paths/packsDirectory", value);
    emit packsDirectoryChanged();
    emit replayInputStateChanged();
    refreshValidation();
}

void SearchController::setReplayPath(const QString& value)
{
    if (value == replayPath_) {
        return;
    }
    replayPath_ = value;
    writeSetting("paths/replayPath", value);
    emit replayPathChanged();
    emit replayInputStateChanged();
    refreshValidation();
}

void SearchController::setBaseInputScript(const QString& value)
{
    replaceBaseInputScript(value, true);
}

void SearchController::setStatusText(const QString& text)
{
    if (text != statusText_) {
        statusText_ = text;
        emit statusChanged();
    }
}

bool SearchController::acceptsScript(const QString& text, const char* name)
{
    if (isWithinScriptBound(text)) {
        return true;
    }
    setStatusText(QStringLiteral("The %1 was not changed: it would be larger than 16 MiB, the most a script may hold.")
                      .arg(QLatin1String(name)));
    return false;
}

void SearchController::replaceBaseInputScript(const QString& text, bool recordUndo)
{
    if (text == baseInputScript_) {
        return;
    }
    if (!acceptsScript(text, "base input script")) {
        // The editor shows the script kept.
        emit baseInputScriptChanged();
        return;
    }
    if (recordUndo) {
        if (baseScriptHistory_.size() >= kUndoLimit) {
            baseScriptHistory_.removeFirst();
        }
        baseScriptHistory_.append(baseInputScript_);
    }
    baseInputScript_ = text;
    checkBaseInputScript();
    baseScriptSaveTimer_->start();
    emit baseInputScriptChanged();
    refreshValidation();
}

void SearchController::checkBaseInputScript()
{
    // Checked as a search places it, on a canonical timeline (its race
    // starts at 0), so a time past the simulation's clock fails here. The
    // events are read when a search starts.
    const std::optional<std::string> error =
        CheckDebuggerInputScript(textView(baseInputScript_.toUtf8()), kValidationTickMs);
    baseInputScriptError_ = error ? QString::fromStdString(*error) : QString();
}

bool SearchController::undoBaseInputScript()
{
    if (baseScriptHistory_.isEmpty()) {
        return false;
    }
    replaceBaseInputScript(baseScriptHistory_.takeLast(), false);
    return true;
}

void SearchController::setSimulationBackendId(const QString& value)
{
    const auto backend = simulationBackendFromId(value);
    if (!backend || *backend == simulationBackend_) {
        return;
    }
    simulationBackend_ = *backend;
    writeSetting("selection/simulationBackend", value);
    emit simulationBackendIdChanged();
    refreshValidation();
}

void SearchController::setText(QString& field, const QString& value, void (SearchController::*changed)())
{
    field = value;
    emit(this->*changed)();
    refreshValidation();
}

void SearchController::setSimulationHorizonMs(const QString& value)
{
    if (value == simulationHorizonMs_) {
        return;
    }
    writeSetting("search/simulationHorizonMs", value);
    setText(simulationHorizonMs_, value, &SearchController::simulationHorizonMsChanged);
}

void SearchController::setConditionScript(const QString& value)
{
    if (value == conditionScript_) {
        return;
    }
    if (!acceptsScript(value, "condition script")) {
        emit conditionScriptChanged();
        return;
    }
    writeSetting("search/conditionScript", value);
    setText(conditionScript_, value, &SearchController::conditionScriptChanged);
}

void SearchController::setCpuWorkerCount(const QString& value)
{
    if (value == cpuWorkerCount_) {
        return;
    }
    writeSetting("backends/cpu/workerCount", value);
    setText(cpuWorkerCount_, value, &SearchController::cpuWorkerCountChanged);
}

void SearchController::setCudaParallelSampleCount(const QString& value)
{
    if (value == cudaParallelSampleCount_) {
        return;
    }
    writeSetting("backends/cuda/parallelSampleCount", value);
    setText(cudaParallelSampleCount_, value, &SearchController::cudaParallelSampleCountChanged);
}

void SearchController::setCudaCalibrationEnabled(bool value)
{
    if (value == cudaCalibrationEnabled_) {
        return;
    }
    cudaCalibrationEnabled_ = value;
    writeSwitchSetting("backends/cuda/calibrationEnabled", value);
    emit cudaCalibrationEnabledChanged();
    refreshValidation();
}

void SearchController::setCudaSessionSpecializationEnabled(bool value)
{
    if (value == cudaSessionSpecializationEnabled_) {
        return;
    }
    cudaSessionSpecializationEnabled_ = value;
    writeSwitchSetting("backends/cuda/sessionSpecializationEnabled", value);
    emit cudaSessionSpecializationEnabledChanged();
}

void SearchController::setRandomizeSeedsOnStart(bool value)
{
    if (value == randomizeSeedsOnStart_) {
        return;
    }
    randomizeSeedsOnStart_ = value;
    writeSwitchSetting("search/randomizeSeedsOnStart", value);
    emit randomizeSeedsOnStartChanged();
}

void SearchController::setDrawTargetsThroughBlocks(bool value)
{
    if (value == drawTargetsThroughBlocks_) {
        return;
    }
    drawTargetsThroughBlocks_ = value;
    writeSwitchSetting("viewer/drawTargetsThroughBlocks", value);
    emit drawTargetsThroughBlocksChanged();
}

void SearchController::setDarkMode(bool value)
{
    if (value == darkMode_) {
        return;
    }
    darkMode_ = value;
    writeSwitchSetting("appearance/darkMode", value);
    applyApplicationPalette(value);
    emit darkModeChanged();
}

void SearchController::setSearchAlgorithmId(const QString& value)
{
    if (!store_.setSearchAlgorithmId(value)) {
        return;
    }
    emit searchAlgorithmIdChanged();
    emit searchAlgorithmSettingsChanged();
    refreshValidation();
}

void SearchController::setEvaluationTargetId(const QString& value)
{
    if (!store_.setEvaluationTargetId(value)) {
        return;
    }
    emit evaluationTargetIdChanged();
    emit evaluationTargetSettingsChanged();
    syncEvaluationTargets();
    refreshValidation();
}

void SearchController::setSearchAlgorithmSetting(const QString& key, const QString& value)
{
    if (!store_.setSearchAlgorithmSetting(key, value)) {
        return;
    }
    emit searchAlgorithmSettingsChanged();
    refreshValidation();
}

void SearchController::addModifierPass(const QString& id)
{
    if (store_.addModifierPass(id)) {
        emit modifierPassesChanged();
        refreshValidation();
    }
}

void SearchController::removeModifierPass(int index)
{
    if (store_.removeModifierPass(index)) {
        emit modifierPassesChanged();
        refreshValidation();
    }
}

void SearchController::moveModifierPass(int fromIndex, int toIndex)
{
    if (store_.moveModifierPass(fromIndex, toIndex)) {
        emit modifierPassesChanged();
        refreshValidation();
    }
}

void SearchController::setModifierPassId(int index, const QString& id)
{
    if (store_.setModifierPassId(index, id)) {
        emit modifierPassesChanged();
        refreshValidation();
    }
}

void SearchController::setModifierPassSetting(int index, const QString& key, const QString& value)
{
    if (store_.setModifierPassSetting(index, key, value)) {
        emit modifierPassesChanged();
        refreshValidation();
    }
}

void SearchController::setEvaluationTargetSetting(const QString& key, const QString& value)
{
    const TargetKind* kind = targetKindMeasuredBy(store_.evaluationTargetId());
    // A model that stores the same numbers keeps the only stored copy.
    const bool persist = kind == nullptr || kind->persistEvaluationCopy;
    if (!store_.setEvaluationTargetSetting(key, value, persist)) {
        return;
    }
    forwardEvaluationTargetSetting(key, value);
    emit evaluationTargetSettingsChanged();
    refreshValidation();
}

void SearchController::forwardEvaluationTargetSetting(const QString& key, const QString& value)
{
    targets_.applySetting(store_.evaluationTargetId(), key, value);
}

QString SearchController::formatCompactNumber(double value) const
{
    return FormatCompactNumber(value);
}

}  // namespace quenwick::app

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
    // The qualifier picks the free function; without it the member would call itself without end.
    return app::simulationBackendOptions();
}

QString SearchController::simulationBackendId() const
{
    return app::simulationBackendId(plain_.simulationBackend());
}

// Reads the run, the extraction flag and both paths, so a change to one of them has to be followed
// by replayInputStateChanged, as the path setters and onRunningChanged do. The suffix test ignores
// case: "lap.replay.gbx" passes, "lap.Challenge.Gbx" does not.
bool SearchController::canExtractReplayInputs() const
{
    return !run_.running() && !extractingReplayInputs_ &&
           search_controller_settings_detail::isReadableDirectory(plain_.packsDirectory()) &&
           search_controller_settings_detail::isReadableFile(plain_.replayPath()) &&
           plain_.replayPath().endsWith(QLatin1String(".Replay.Gbx"), Qt::CaseInsensitive);
}

void SearchController::setPacksDirectory(const QString& value)
{
    // Whatever the user sets replaces the suggestion, even the same path.
    if (!autoDetectedPacksDirectory_.isEmpty()) {
        autoDetectedPacksDirectory_.clear();
        emit autoDetectedPacksDirectoryChanged();
    }
    if (!plain_.setPacksDirectory(value)) {
        return;
    }
    emit packsDirectoryChanged();
    emit replayInputStateChanged();
    refreshValidation();
}

void SearchController::setReplayPath(const QString& value)
{
    if (!plain_.setReplayPath(value)) {
        return;
    }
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

// Gate for both script setters: text over the bound is refused with a status message that names
// the script, and the caller then keeps its old text.
bool SearchController::acceptsScript(const QString& text, const char* name)
{
    if (isWithinScriptBound(text)) {
        return true;
    }
    setStatusText(QStringLiteral("The %1 was not changed: it would be larger than 16 MiB, the most a script may hold.")
                      .arg(QLatin1String(name)));
    return false;
}

// Shared by the setter and undo, which differ in recordUndo alone. Text equal to the current
// script ends at once, so it adds no undo step and starts no save.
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
        // At the limit the oldest entry makes room, so the list stays within kUndoLimit and undo
        // loses its farthest step.
        if (baseScriptHistory_.size() >= kUndoLimit) {
            baseScriptHistory_.removeFirst();
        }
        // Must come before the assignment below, since the entry is the script being replaced.
        baseScriptHistory_.append(baseInputScript_);
    }
    baseInputScript_ = text;
    // The error text is renewed before the signal goes out, so a listener that reads script and
    // error together gets a matching pair.
    checkBaseInputScript();
    baseScriptSaveTimer_->start();
    emit baseInputScriptChanged();
    refreshValidation();
}

// The UTF-8 bytes are a temporary that lives only until the check returns, so a view of them must
// not be stored in a local. A script that passes leaves baseInputScriptError_ empty.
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
    // Nothing is recorded here, or the next undo would bring back the text just undone. With
    // history A, B and current C, the first call restores B and leaves A, the second restores A,
    // and the third answers false.
    replaceBaseInputScript(baseScriptHistory_.takeLast(), false);
    return true;
}

void SearchController::setSimulationBackendId(const QString& value)
{
    const auto backend = simulationBackendFromId(value);
    // An id that matches no backend is ignored, and the stored choice stays.
    if (!backend || !plain_.setSimulationBackend(*backend, value)) {
        return;
    }
    emit simulationBackendIdChanged();
    refreshValidation();
}

void SearchController::setSimulationHorizonMs(const QString& value)
{
    if (!plain_.setSimulationHorizonMs(value)) {
        return;
    }
    emit simulationHorizonMsChanged();
    refreshValidation();
}

void SearchController::setConditionScript(const QString& value)
{
    if (value == conditionScript_) {
        return;
    }
    if (!acceptsScript(value, "condition script")) {
        // Nothing changed, but the signal makes the editor read the kept script again in place of
        // the refused text.
        emit conditionScriptChanged();
        return;
    }
    writeSetting("search/conditionScript", value);
    conditionScript_ = value;
    emit conditionScriptChanged();
    refreshValidation();
}

void SearchController::setCpuWorkerCount(const QString& value)
{
    if (!plain_.setCpuWorkerCount(value)) {
        return;
    }
    emit cpuWorkerCountChanged();
    refreshValidation();
}

void SearchController::setCudaParallelSampleCount(const QString& value)
{
    if (!plain_.setCudaParallelSampleCount(value)) {
        return;
    }
    emit cudaParallelSampleCountChanged();
    refreshValidation();
}

void SearchController::setCudaCalibrationEnabled(bool value)
{
    if (!plain_.setCudaCalibrationEnabled(value)) {
        return;
    }
    emit cudaCalibrationEnabledChanged();
    refreshValidation();
}

// Announced without refreshValidation, as are the next three setters; a flag here that came to
// affect whether a request is valid would need that call too.
void SearchController::setCudaSessionSpecializationEnabled(bool value)
{
    if (!plain_.setCudaSessionSpecializationEnabled(value)) {
        return;
    }
    emit cudaSessionSpecializationEnabledChanged();
}

void SearchController::setRandomizeSeedsOnStart(bool value)
{
    if (!plain_.setRandomizeSeedsOnStart(value)) {
        return;
    }
    emit randomizeSeedsOnStartChanged();
}

void SearchController::setDrawTargetsThroughBlocks(bool value)
{
    if (!plain_.setDrawTargetsThroughBlocks(value)) {
        return;
    }
    emit drawTargetsThroughBlocksChanged();
}

void SearchController::setDarkMode(bool value)
{
    if (!plain_.setDarkMode(value)) {
        return;
    }
    // The palette is switched first, so whoever reacts to the signal already finds the new
    // colours.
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

// The pass edits from here to setModifierPassSetting share one rule: the store decides whether the
// edit took effect, and a refusal neither signals nor validates. Indexes are handed on unchecked,
// so their range is the store's concern.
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
    // A target that no kind measures gives null here and its value is persisted; otherwise the
    // kind's persistEvaluationCopy decides.
    const TargetKind* kind = targetKindMeasuredBy(store_.evaluationTargetId());
    // A model that stores the same numbers keeps the only stored copy.
    const bool persist = kind == nullptr || kind->persistEvaluationCopy;
    if (!store_.setEvaluationTargetSetting(key, value, persist)) {
        return;
    }
    // Only values the store took reach the target models, and they do so before the signal, so
    // listeners are not told of a change the models have yet to receive.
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

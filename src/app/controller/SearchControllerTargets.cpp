// Framing the selected target, drawing a custom volume, and the two path
// dialogs of the search page.

#include "app/controller/SearchController.h"

#include "app/dialogs/FileChooser.h"
#include "app/settings/ApplicationSettings.h"

namespace quenwick::app {

void SearchController::focusSelectedTarget(const QString& kindId,
                                           void (SearchController::*requested)(const QVector3D&, const QVector3D&))
{
    for (std::size_t row = 0; row < targetModels_.size(); ++row) {
        const TargetKind& kind = targetKinds()[row];
        if (kind.id != kindId) {
            continue;
        }
        if (const auto focus = kind.focusOf(kind.selectedTarget(*targetModels_[row]))) {
            emit(this->*requested)(focus->center, focus->size);
        }
        return;
    }
}

void SearchController::focusSelectedCuboid()
{
    focusSelectedTarget(QStringLiteral("cuboid"), &SearchController::cuboidFocusRequested);
}

void SearchController::focusSelectedCustomVolume()
{
    focusSelectedTarget(QStringLiteral("custom-volume"), &SearchController::customVolumeFocusRequested);
}

void SearchController::focusSelectedPoseTarget()
{
    focusSelectedTarget(QStringLiteral("pose"), &SearchController::poseTargetFocusRequested);
}

void SearchController::beginCustomVolumeDrawing()
{
    if (store_.evaluationTargetId() == QLatin1String("custom-volume-entry-time")) {
        customVolumeTargets()->beginDrawing();
    }
}

void SearchController::finishCustomVolumeDrawing()
{
    customVolumeTargets()->finishDrawing();
}

void SearchController::cancelCustomVolumeDrawing()
{
    customVolumeTargets()->cancelDrawing();
}

void SearchController::browseForPacksDirectory()
{
    const QString chosen = fileChooser_->chooseExistingDirectory(
        QStringLiteral("Select Packs directory"), packsDirectoryDialogStart(packsDirectory_, autoDetectedPacksDirectory_));
    if (!chosen.isEmpty()) {
        setPacksDirectory(chosen);
    }
}

void SearchController::applyAutoDetectedPacksDirectory()
{
    if (!autoDetectedPacksDirectory_.isEmpty()) {
        setPacksDirectory(QString(autoDetectedPacksDirectory_));
    }
}

void SearchController::browseForReplay()
{
    const QString chosen = fileChooser_->chooseExistingFile(QStringLiteral("Select replay or challenge"),
                                                            replayDialogStart(replayPath_));
    if (!chosen.isEmpty()) {
        setReplayPath(chosen);
    }
}

}  // namespace quenwick::app

// Framing the selected target, drawing a custom volume, and the two path
// dialogs of the search page.

#include "app/controller/SearchController.h"

#include "app/dialogs/FileChooser.h"
#include "app/settings/ApplicationSettings.h"

namespace quenwick::app {

namespace search_controller_targets_detail {

std::optional<QVector3D> vectorOf(const QVariantMap& map, const char* key)
{
    const QVariant value = map.value(QLatin1String(key));
    if (!value.canConvert<QVector3D>()) {
        return std::nullopt;
    }
    return value.value<QVector3D>();
}

// A car's footprint with room around it.
const QVector3D kPoseFocusSize(4.0f, 2.5f, 7.0f);

}  // namespace search_controller_targets_detail

void SearchController::focusSelectedCuboid()
{
    const QVariantMap selected = cuboidTargets_.selectedTarget();
    const auto center = search_controller_targets_detail::vectorOf(selected, "center");
    const auto size = search_controller_targets_detail::vectorOf(selected, "size");
    if (center && size) {
        emit cuboidFocusRequested(*center, *size);
    }
}

void SearchController::focusSelectedCustomVolume()
{
    const QVariantMap selected = customVolumeTargets_.selectedTarget();
    emit customVolumeFocusRequested(
        search_controller_targets_detail::vectorOf(selected, "focusCenter").value_or(QVector3D()),
        search_controller_targets_detail::vectorOf(selected, "focusSize").value_or(QVector3D()));
}

void SearchController::focusSelectedPoseTarget()
{
    emit poseTargetFocusRequested(
        search_controller_targets_detail::vectorOf(poseTargets_.selectedTarget(), "position").value_or(QVector3D()),
        search_controller_targets_detail::kPoseFocusSize);
}

void SearchController::beginCustomVolumeDrawing()
{
    if (store_.evaluationTargetId() == QLatin1String("custom-volume-entry-time")) {
        customVolumeTargets_.beginDrawing();
    }
}

void SearchController::finishCustomVolumeDrawing()
{
    customVolumeTargets_.finishDrawing();
}

void SearchController::cancelCustomVolumeDrawing()
{
    customVolumeTargets_.cancelDrawing();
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

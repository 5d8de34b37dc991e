// Framing the selected target, drawing a custom volume, and the two path
// dialogs of the search page.

#include "app/controller/SearchController.h"

#include "app/dialogs/FileChooser.h"
#include "app/settings/ApplicationSettings.h"

namespace quenwick::app {

namespace search_controller_targets_detail {

using FocusSignal = void (SearchController::*)(const QVector3D&, const QVector3D&);

// The kinds with a frame signal of their own; a kind without one is framed
// through targetFocusRequested alone.
struct KindFocusSignal {
    const char* kindId;
    // A member pointer, emitted through this->*signal, so a kind gains a signal of its own by one
    // more table row.
    FocusSignal signal;
};

constexpr KindFocusSignal kKindFocusSignals[] = {
    {"cuboid", &SearchController::cuboidFocusRequested},
    {"custom-volume", &SearchController::customVolumeFocusRequested},
    {"pose", &SearchController::poseTargetFocusRequested},
};

}  // namespace search_controller_targets_detail

// Relays each kind's own signal into targetFocusRequested, so a listener to that one signal hears
// of every kind. The id is captured by value because the lambda outlives the loop.
void SearchController::connectFocusSignals()
{
    for (const auto& [kindId, signal] : search_controller_targets_detail::kKindFocusSignals) {
        const QString id = QString::fromLatin1(kindId);
        connect(this, signal, this,
                [this, id](const QVector3D& center, const QVector3D& size) { emit targetFocusRequested(id, center, size); });
    }
}

void SearchController::focusSelectedTarget(const QString& kindId)
{
    const auto focus = targets_.focusOf(kindId);
    if (!focus) {
        return;
    }
    // A kind in the table emits its own signal and returns; the relay from connectFocusSignals
    // adds targetFocusRequested, and emitting both here would announce it twice. "pose" thus gives
    // poseTargetFocusRequested and then targetFocusRequested, while a kind outside the table goes
    // straight to the last line.
    for (const auto& [signalKind, signal] : search_controller_targets_detail::kKindFocusSignals) {
        if (kindId == QLatin1String(signalKind)) {
            emit(this->*signal)(focus->center, focus->size);
            return;
        }
    }
    emit targetFocusRequested(kindId, focus->center, focus->size);
}

void SearchController::focusSelectedCuboid()
{
    focusSelectedTarget(QStringLiteral("cuboid"));
}

void SearchController::focusSelectedCustomVolume()
{
    focusSelectedTarget(QStringLiteral("custom-volume"));
}

void SearchController::focusSelectedPoseTarget()
{
    focusSelectedTarget(QStringLiteral("pose"));
}

void SearchController::beginCustomVolumeDrawing()
{
    // Only the start is tied to the selected target; finishing and cancelling are not, so a
    // drawing can still be ended after the selection has moved on.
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
        QStringLiteral("Select Packs directory"),
        packsDirectoryDialogStart(plain_.packsDirectory(), autoDetectedPacksDirectory_));
    if (!chosen.isEmpty()) {
        setPacksDirectory(chosen);
    }
}

void SearchController::applyAutoDetectedPacksDirectory()
{
    if (!autoDetectedPacksDirectory_.isEmpty()) {
        // The copy matters: setPacksDirectory clears the member before it reads its argument, so a
        // reference to the member would arrive empty.
        setPacksDirectory(QString(autoDetectedPacksDirectory_));
    }
}

void SearchController::browseForReplay()
{
    const QString chosen = fileChooser_->chooseExistingFile(QStringLiteral("Select replay or challenge"),
                                                            replayDialogStart(plain_.replayPath()));
    // An empty answer is a cancelled dialog and must not wipe the path kept.
    if (!chosen.isEmpty()) {
        setReplayPath(chosen);
    }
}

}  // namespace quenwick::app

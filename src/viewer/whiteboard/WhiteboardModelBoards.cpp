/*
 * Places drawings as boards, brings them back for editing, and keeps the board list in the
 * application's settings. Each change made here follows one pattern: alter boards_ in memory, call
 * persistBoards, and undo the alteration if that fails, so that memory and settings agree before
 * signals go out. Startup loads the list through restoreBoards. A stored set that cannot be read
 * is held in memory and copied to a file before the first new write replaces it.
 */
#include "viewer/whiteboard/WhiteboardBoardSet.h"
#include "viewer/whiteboard/WhiteboardModel.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QSettings>

#include <optional>

namespace quenwick::viewer {

namespace whiteboard_model_boards_detail {

// Shared by the reading and the writing side; changing it would leave boards that are already
// stored unread.
const QString kBoardsSettingsKey = QStringLiteral("whiteboards/boardsV2");

// Beside the settings file, under the first name no file has.
QString FreeUnrestoredBoardSetPath()
{
    const QDir folder = QFileInfo(QSettings().fileName()).absoluteDir();
    QString path = folder.filePath(QStringLiteral("unrestored-whiteboards.json"));
    // Counts from 2, so the names tried are the plain one, then -2, then -3; earlier kept sets are
    // not overwritten.
    for (int number = 2; QFileInfo::exists(path); ++number) {
        path = folder.filePath(QStringLiteral("unrestored-whiteboards-%1.json").arg(number));
    }
    return path;
}

}  // namespace whiteboard_model_boards_detail

QVariantMap WhiteboardModel::boardToVariant(const WhiteboardBoard& board, int index) const
{
    QVariantList items;
    items.reserve(board.items.size());
    for (const WhiteboardItem& item : board.items) {
        // Items on a board are never selected; selection belongs to the drawing being edited.
        items.append(WhiteboardItemToVariant(item, false));
    }
    // Vectors are flattened into separate numbers. The isCurrentMap, boardIndex and selected
    // entries depend on the model's present state and not on the board, so boardsChanged must be
    // raised when that state changes.
    return {
        {QStringLiteral("id"), board.id},
        {QStringLiteral("name"), board.name},
        {QStringLiteral("mapKey"), board.mapKey},
        {QStringLiteral("mapName"), board.mapName},
        {QStringLiteral("visible"), board.visible},
        {QStringLiteral("isCurrentMap"), isOnCurrentMap(board)},
        {QStringLiteral("boardIndex"), index},
        {QStringLiteral("selected"), index == selectedBoardIndex_},
        {QStringLiteral("projectionVersion"), board.projectionVersion},
        {QStringLiteral("projection"), board.projection},
        {QStringLiteral("fieldOfView"), board.fieldOfView},
        {QStringLiteral("planeDistance"), board.planeDistance},
        {QStringLiteral("viewportWidth"), board.viewportWidth},
        {QStringLiteral("viewportHeight"), board.viewportHeight},
        {QStringLiteral("contentX"), board.contentX},
        {QStringLiteral("contentY"), board.contentY},
        {QStringLiteral("contentWidth"), board.contentWidth},
        {QStringLiteral("contentHeight"), board.contentHeight},
        {QStringLiteral("canvasWidth"), board.canvasWidth},
        {QStringLiteral("canvasHeight"), board.canvasHeight},
        {QStringLiteral("targetX"), board.target.x()},
        {QStringLiteral("targetY"), board.target.y()},
        {QStringLiteral("targetZ"), board.target.z()},
        {QStringLiteral("yaw"), board.yaw},
        {QStringLiteral("pitch"), board.pitch},
        {QStringLiteral("distance"), board.distance},
        {QStringLiteral("planeX"), board.planePosition.x()},
        {QStringLiteral("planeY"), board.planePosition.y()},
        {QStringLiteral("planeZ"), board.planePosition.z()},
        {QStringLiteral("planeWidth"), board.planeWidth},
        {QStringLiteral("planeHeight"), board.planeHeight},
        {QStringLiteral("items"), items},
    };
}

QVariantList WhiteboardModel::boards() const
{
    QVariantList list;
    list.reserve(qsizetype(boards_.size()));
    // The position in boards_ is the index that the board methods expect back, and it shifts when
    // an earlier board is removed.
    for (int i = 0; i < boardCount(); ++i) {
        list.append(boardToVariant(boards_[size_t(i)], i));
    }
    return list;
}

QVariantList WhiteboardModel::visibleBoards() const
{
    QVariantList list;
    for (int i = 0; i < boardCount(); ++i) {
        const WhiteboardBoard& board = boards_[size_t(i)];
        if (board.visible && isOnCurrentMap(board)) {
            // Passes the position in the full list, not in this shorter one: if board 0 is hidden
            // and board 1 is shown, the single entry has boardIndex 1.
            list.append(boardToVariant(board, i));
        }
    }
    return list;
}

void WhiteboardModel::setOperationMessage(const QString& message)
{
    // A repeated message raises no signal, so listeners are not told that the same failure
    // happened again.
    if (message == operationMessage_) {
        return;
    }
    operationMessage_ = message;
    emit operationMessageChanged();
}

void WhiteboardModel::setCurrentMap(const QString& mapKey, const QString& mapName)
{
    const QString key = mapKey.trimmed();
    // Without a key there is no map, so the name is dropped with it.
    const QString name = key.isEmpty() ? QString() : NormalizeWhiteboardMapName(mapName);
    const bool keyChanged = key != mapKey_;
    const bool nameChanged = name != mapName_;
    if (!keyChanged && !nameChanged) {
        return;
    }
    // Both values are in place before the first signal, so a handler never sees a new key with an
    // old name.
    mapKey_ = key;
    mapName_ = name;
    if (keyChanged) {
        // The selected board belonged to the map being left, and selectBoard accepts only boards
        // of the current one.
        selectedBoardIndex_ = -1;
        emit mapKeyChanged();
    }
    if (nameChanged) {
        emit mapNameChanged();
    }
    // The boards themselves are unchanged, but visibleBoards and each isCurrentMap flag are worked
    // out from the key.
    emit boardsChanged();
    if (keyChanged) {
        emit boardSelectionChanged();
    }
}

int WhiteboardModel::captureCurrentBoard(const QString& name, const QVariantMap& capture)
{
    // All of these conditions share one message, including the full board list and a drag still in
    // progress.
    if (!canEdit() || items_.isEmpty() || mapKey_.isEmpty() || mapName_.isEmpty() ||
        boardCount() >= kWhiteboardMaximumBoardCount) {
        setOperationMessage(QStringLiteral("Draw something on a loaded map before placing it."));
        return -1;
    }
    const QString boardName = NormalizeWhiteboardBoardName(name);
    if (boardName.isEmpty()) {
        setOperationMessage(QStringLiteral("Enter a name for the drawing."));
        return -1;
    }
    // The camera view is read before the list is touched, so a capture that cannot be read needs
    // no undoing.
    std::optional<WhiteboardBoard> board = ReadWhiteboardCapture(capture);
    if (!board) {
        setOperationMessage(QStringLiteral("The current camera view cannot be captured."));
        return -1;
    }
    board->id = NewWhiteboardId();
    board->name = boardName;
    board->mapKey = mapKey_;
    board->mapName = mapName_;
    // A copy, so the corrections below do not alter the drawing if placing fails.
    board->items = items_;
    // What the tools made may sit just outside what a stored set reads back;
    // the board keeps the nearest values that do.
    for (WhiteboardItem& item : board->items) {
        MakeWhiteboardItemStorable(item);
    }
    // The new board must be in the list for persistBoards to write it; the local board is moved
    // from and must not be used after this.
    boards_.push_back(std::move(*board));
    if (!persistBoards()) {
        // The message was already set by persistBoards; the drawing is still in items_ and can be
        // placed again.
        boards_.pop_back();
        return -1;
    }
    // Cleared only once the board is stored, so a failed write does not lose the drawing.
    items_.clear();
    selectedIndex_ = -1;
    selectedBoardIndex_ = boardCount() - 1;
    emitItemsAndSelection();
    emit boardsChanged();
    emit boardSelectionChanged();
    setOperationMessage(QStringLiteral("Drawing placed in the 3D view."));
    return selectedBoardIndex_;
}

bool WhiteboardModel::pickUpBoard(int index)
{
    // Existing items would be replaced by the board's, so the drawing has to be empty first.
    if (!canEdit() || index < 0 || !items_.isEmpty() || index >= boardCount()) {
        setOperationMessage(QStringLiteral("Finish or place the current drawing before picking one up."));
        return false;
    }
    if (!isOnCurrentMap(boards_[size_t(index)])) {
        setOperationMessage(QStringLiteral("Load this drawing's map before picking it up."));
        return false;
    }
    // A copy is taken because the erase destroys the original; it serves either to undo the
    // removal or to fill the drawing.
    WhiteboardBoard board = boards_[size_t(index)];
    const int previousSelection = selectedBoardIndex_;
    boards_.erase(boards_.begin() + index);
    selectedBoardIndex_ = -1;
    // The list is stored without the board, so after this succeeds the settings no longer hold the
    // drawing until it is placed again.
    if (!persistBoards()) {
        boards_.insert(boards_.begin() + index, std::move(board));
        selectedBoardIndex_ = previousSelection;
        return false;
    }
    // Only the items come back. The board's id, name and camera view are dropped, and placing it
    // again supplies new ones.
    items_ = board.items;
    // Selects the first item, so the selection edits can be used at once.
    selectedIndex_ = items_.isEmpty() ? -1 : 0;
    emitItemsAndSelection();
    emit boardsChanged();
    emit boardSelectionChanged();
    setOperationMessage(QStringLiteral("Drawing picked up and ready to place again."));
    return true;
}

bool WhiteboardModel::selectBoard(int index)
{
    if (!isBoardIndex(index)) {
        return false;
    }
    if (!isOnCurrentMap(boards_[size_t(index)])) {
        setOperationMessage(QStringLiteral("Load this drawing's map before restoring its view."));
        return false;
    }
    // Selection is not written to the settings, so no store is needed; boardsChanged is raised
    // because each board's map carries a selected flag.
    if (index != selectedBoardIndex_) {
        selectedBoardIndex_ = index;
        emit boardsChanged();
        emit boardSelectionChanged();
    }
    return true;
}

bool WhiteboardModel::setBoardVisible(int index, bool visible)
{
    if (!isBoardIndex(index)) {
        return false;
    }
    WhiteboardBoard& board = boards_[size_t(index)];
    if (!isOnCurrentMap(board)) {
        setOperationMessage(QStringLiteral("Load this drawing's map to change its visibility."));
        return false;
    }
    if (board.visible == visible) {
        // Already in the wanted state counts as success, without a write or a new message.
        return true;
    }
    board.visible = visible;
    if (!persistBoards()) {
        // The two values differed above, so the opposite of the requested one is the old one.
        boards_[size_t(index)].visible = !visible;
        return false;
    }
    emit boardsChanged();
    setOperationMessage(visible ? QStringLiteral("Drawing shown in the current map.")
                                : QStringLiteral("Drawing hidden but kept in the list."));
    return true;
}

bool WhiteboardModel::removeBoard(int index)
{
    if (!isBoardIndex(index)) {
        return false;
    }
    WhiteboardBoard board = boards_[size_t(index)];
    // Kept for the undo, because the adjustment below cannot be reversed from the new index alone
    // once it has become -1.
    const int previousSelection = selectedBoardIndex_;
    boards_.erase(boards_.begin() + index);
    // With board 3 selected, removing board 1 makes the selection 2, which is the same board;
    // removing board 3 itself leaves -1.
    if (selectedBoardIndex_ == index) {
        selectedBoardIndex_ = -1;
    } else if (selectedBoardIndex_ > index) {
        --selectedBoardIndex_;
    }
    if (!persistBoards()) {
        // Put back at the same index, so the order and the indexes QML already holds remain valid.
        boards_.insert(boards_.begin() + index, std::move(board));
        selectedBoardIndex_ = previousSelection;
        return false;
    }
    emit boardsChanged();
    emit boardSelectionChanged();
    setOperationMessage(QStringLiteral("Drawing removed."));
    return true;
}

bool WhiteboardModel::persistBoards()
{
    using whiteboard_model_boards_detail::kBoardsSettingsKey;
    // An empty list is stored as an empty set, which the restore accepts.
    const QByteArray document = SerializeWhiteboardBoardSet(boards_, QStringLiteral("Persistent whiteboards"),
                                                            WhiteboardDocumentForm::Compact);
    // What the restore would refuse is never stored.
    if (document.size() > kWhiteboardMaximumBoardSetBytes) {
        setOperationMessage(QStringLiteral("Whiteboards could not be persisted: together the drawings would take "
                                           "more than 16 MB."));
        return false;
    }
    // Must come before setValue: the settings still hold the unreadable set, and the write below
    // replaces it.
    if (!keepUnrestoredBoardSet()) {
        return false;
    }
    QSettings settings;
    // Read before the overwrite, so the previous value can be put back if the write fails.
    const QVariant stored = settings.value(kBoardsSettingsKey);
    settings.setValue(kBoardsSettingsKey, document);
    // setValue alone may only change the cached settings; sync forces the write, so that status
    // can report its result.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        // Else the settings would write the refused list at their next save.
        if (stored.isValid()) {
            settings.setValue(kBoardsSettingsKey, stored);
        } else {
            // Nothing was stored before, so removing the key returns the settings to that state.
            settings.remove(kBoardsSettingsKey);
        }
        setOperationMessage(QStringLiteral("Whiteboards could not be persisted."));
        return false;
    }
    return true;
}

bool WhiteboardModel::keepUnrestoredBoardSet()
{
    // Also the normal case: the restore succeeded, nothing was stored, or the set was kept by an
    // earlier change.
    if (unrestoredBoardSet_.isEmpty()) {
        return true;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves no partial file under this name.
    QSaveFile file(unrestoredBoardSetPath_);
    if (!file.open(QIODevice::WriteOnly) || file.write(unrestoredBoardSet_) != unrestoredBoardSet_.size() ||
        !file.commit()) {
        setOperationMessage(QStringLiteral("Whiteboards could not be persisted: the saved set that could not be "
                                           "restored could not be kept in %1.")
                                .arg(QDir::toNativeSeparators(unrestoredBoardSetPath_)));
        return false;
    }
    // Emptied only after the commit, so a failure is tried again at the next change, while a
    // success is not repeated.
    unrestoredBoardSet_.clear();
    return true;
}

void WhiteboardModel::restoreBoards()
{
    const QByteArray stored = QSettings().value(whiteboard_model_boards_detail::kBoardsSettingsKey).toByteArray();
    if (stored.isEmpty()) {
        // Nothing stored means a first start; boards_ stays empty and no message is shown.
        return;
    }
    // Parsed into a local list, so boards_ stays empty unless the whole set is accepted.
    std::vector<WhiteboardBoard> restored;
    QString error;
    // The size is checked before parsing, with the same limit that persistBoards applies before
    // writing.
    if (stored.size() > kWhiteboardMaximumBoardSetBytes) {
        error = QStringLiteral("The stored whiteboard set is larger than 16 MB.");
    } else if (!ParseWhiteboardBoardSet(stored, &restored, &error, WhiteboardBoardCount::MayBeEmpty)) {
        restored.clear();
    }
    // The text doubles as the failure mark for both the size check and the parse.
    if (!error.isEmpty()) {
        // Never overwritten unkept: the first change copies it to a file.
        unrestoredBoardSet_ = stored;
        // The path is chosen now so that the message can name it; the file itself is written by
        // keepUnrestoredBoardSet.
        unrestoredBoardSetPath_ = whiteboard_model_boards_detail::FreeUnrestoredBoardSetPath();
        setOperationMessage(QStringLiteral("Saved whiteboards could not be restored: %1 The next change of the "
                                           "drawings keeps the saved set in %2.")
                                .arg(error, QDir::toNativeSeparators(unrestoredBoardSetPath_)));
        return;
    }
    boards_ = std::move(restored);
}

}  // namespace quenwick::viewer

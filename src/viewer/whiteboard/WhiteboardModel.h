/*
 * Joins an editable drawing with a list of placed boards and exposes both to QML. The drawing
 * lives in items_ with its selection and drag state, while boards_ holds finished copies together
 * with their map and camera view. Capturing moves the drawing into a board, and picking a board up
 * moves its items back. Board visibility and picking up depend on the current map, so
 * setCurrentMap has to follow each map change.
 */
#pragma once

#include "viewer/whiteboard/WhiteboardBoard.h"
#include "viewer/whiteboard/WhiteboardItem.h"

#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>

#include <vector>

namespace quenwick::viewer {

// The whiteboard: the drawing being edited (its items, the tool, colour and
// size, the selection) and the drawings placed as boards on planes of their
// maps, kept in the application's settings. GUI thread only; QML drives it
// with board coordinates, (0, 0) top-left to (1, 1) bottom-right.
class WhiteboardModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
    Q_PROPERTY(int count READ count NOTIFY itemsChanged)
    Q_PROPERTY(int maximumCount READ maximumCount CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged)
    Q_PROPERTY(QVariantMap selectedItem READ selectedItem NOTIFY selectionChanged)
    Q_PROPERTY(QString tool READ tool WRITE setTool NOTIFY toolChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(bool drawing READ drawing NOTIFY drawingChanged)
    Q_PROPERTY(QVariantList boards READ boards NOTIFY boardsChanged)
    Q_PROPERTY(QVariantList visibleBoards READ visibleBoards NOTIFY boardsChanged)
    Q_PROPERTY(int boardCount READ boardCount NOTIFY boardsChanged)
    Q_PROPERTY(int maximumBoardCount READ maximumBoardCount CONSTANT)
    Q_PROPERTY(int selectedBoardIndex READ selectedBoardIndex NOTIFY boardSelectionChanged)
    Q_PROPERTY(QString mapKey READ mapKey NOTIFY mapKeyChanged)
    Q_PROPERTY(QString mapName READ mapName NOTIFY mapNameChanged)
    Q_PROPERTY(QString operationMessage READ operationMessage NOTIFY operationMessageChanged)

public:
    // Restores the boards kept in the settings.
    explicit WhiteboardModel(QObject* parent = nullptr);

    bool active() const { return active_; }
    void setActive(bool active);
    // Builds a new list of maps on each call, so changing the returned list does not change the
    // model.
    QVariantList items() const;
    int count() const { return int(items_.size()); }
    int maximumCount() const { return kWhiteboardMaximumItemCount; }
    int selectedIndex() const { return selectedIndex_; }
    // An empty map when nothing is selected.
    QVariantMap selectedItem() const;
    QString tool() const { return tool_; }
    void setTool(const QString& tool);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    double size() const { return size_; }
    void setSize(double size);
    bool drawing() const { return drawing_; }

    QVariantList boards() const;
    // Boards that are switched on and belong to the current map; each map's boardIndex still
    // refers to the full list.
    QVariantList visibleBoards() const;
    int boardCount() const { return int(boards_.size()); }
    int maximumBoardCount() const { return kWhiteboardMaximumBoardCount; }
    int selectedBoardIndex() const { return selectedBoardIndex_; }
    QString mapKey() const { return mapKey_; }
    QString mapName() const { return mapName_; }
    QString operationMessage() const { return operationMessage_; }

    // Starts a drag with the current tool, colour and size; false when inactive, already drawing,
    // full, or when the tool does not draw.
    Q_INVOKABLE bool beginItem(double x, double y);
    // False also when the step was too short to add a pen point, so false does not mean that the
    // drag has ended.
    Q_INVOKABLE bool updateItem(double x, double y);
    // Ends the drag in every case where one is running; false means the item was too small and has
    // been removed.
    Q_INVOKABLE bool finishItem();
    Q_INVOKABLE void cancelItem();
    // Returns the new item's index, or -1 when the text is empty after normalising, the model is
    // inactive or the drawing is full.
    Q_INVOKABLE int addText(double x, double y, const QString& text);
    Q_INVOKABLE bool setText(int index, const QString& text);
    // Returns the index of the topmost hit in list order, or -1; it finds nothing while a drag is
    // running.
    Q_INVOKABLE int itemAt(double x, double y) const;
    Q_INVOKABLE bool selectItem(int index);
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE bool moveSelected(double deltaX, double deltaY);
    Q_INVOKABLE bool resizeSelected(double deltaWidth, double deltaHeight);
    Q_INVOKABLE bool eraseSelected(double x, double y, double radius);
    Q_INVOKABLE bool removeSelected();

    // Returns the new board's index and empties the drawing, or returns -1 and leaves the drawing
    // as it was.
    Q_INVOKABLE int captureCurrentBoard(const QString& name, const QVariantMap& capture);
    // Needs an empty drawing, because the board's items replace the current ones.
    Q_INVOKABLE bool pickUpBoard(int index);
    // Returns true for a board that is already selected too, so a caller can go back to its view
    // again.
    Q_INVOKABLE bool selectBoard(int index);
    Q_INVOKABLE bool setBoardVisible(int index, bool visible);
    // Works for boards of other maps too, unlike picking up or changing visibility.
    Q_INVOKABLE bool removeBoard(int index);

    Q_INVOKABLE bool exportBoardSet(const QUrl& fileUrl);
    Q_INVOKABLE bool importBoardSet(const QUrl& fileUrl);

    Q_INVOKABLE bool exportBoardContentImage(int index, const QUrl& fileUrl);
    Q_INVOKABLE QString imageExportPath(const QUrl& fileUrl) const;
    Q_INVOKABLE bool saveBoardBackgroundImage(const QVariant& imageValue, const QUrl& fileUrl);
    Q_INVOKABLE void finishBoardImageExport(bool success, bool fullBackground);

    // The viewer's call each time a loaded map is applied.
    void setCurrentMap(const QString& mapKey, const QString& mapName);

    // The stored records, for the viewer's own code and the tests.
    const QList<WhiteboardItem>& itemRecords() const { return items_; }
    // The reference follows later changes; references to single boards can be invalidated when
    // boards are added or removed.
    const std::vector<WhiteboardBoard>& boardRecords() const { return boards_; }

signals:
    void activeChanged();
    void itemsChanged();
    void selectionChanged();
    void toolChanged();
    void colorChanged();
    void sizeChanged();
    void drawingChanged();
    void boardsChanged();
    void boardSelectionChanged();
    void mapKeyChanged();
    void mapNameChanged();
    void operationMessageChanged();

private:
    // Selection edits wait for the end of a drag, which keeps drawingIndex_ pointing at the item
    // being drawn.
    bool canEdit() const { return active_ && !drawing_; }
    // Also checks the upper bound, so callers may index items_ directly after it.
    bool hasSelection() const { return selectedIndex_ >= 0 && selectedIndex_ < count(); }
    // Compares keys only; two maps may share a display name.
    bool isOnCurrentMap(const WhiteboardBoard& board) const { return board.mapKey == mapKey_; }
    bool isBoardIndex(int index) const { return index >= 0 && index < boardCount(); }
    void discardDrawingItem();
    void emitItemsAndSelection();
    QVariantMap boardToVariant(const WhiteboardBoard& board, int index) const;
    void restoreBoards();
    // Writes boards_ as it stands and leaves undoing to the caller: on false, the message is set
    // and the caller must restore its change.
    bool persistBoards();
    // True when nothing is waiting to be kept or the copy was written; false must stop the
    // settings from being overwritten.
    bool keepUnrestoredBoardSet();
    void setOperationMessage(const QString& message);

    // Later items win hit tests, so list order matters.
    QList<WhiteboardItem> items_;
    bool active_ = false;
    int selectedIndex_ = -1;
    QString tool_ = QStringLiteral("select");
    QColor color_ = QColor(QStringLiteral("#f8faf9"));
    double size_ = 4.0;
    bool drawing_ = false;
    // Valid only while drawing_ is true; otherwise -1.
    int drawingIndex_ = -1;
    // The clamped point where the drag began, used as the fixed corner of rectangles and ellipses.
    QPointF drawingAnchor_;

    std::vector<WhiteboardBoard> boards_;
    // An index into boards_, or -1; removals must shift it, and a change of map clears it.
    int selectedBoardIndex_ = -1;
    // Trimmed; empty while no map is set, which prevents capturing.
    QString mapKey_;
    QString mapName_;
    QString operationMessage_;
    // The stored set that could not be restored, and the file the first
    // change keeps it in before the settings take the new list; empty once
    // kept, or when the restore succeeded.
    QByteArray unrestoredBoardSet_;
    QString unrestoredBoardSetPath_;
};

}  // namespace quenwick::viewer

/*
 * Edits the current drawing in response to pointer gestures and selection commands. A drag appends
 * an item in beginItem, reshapes it in updateItem, and ends in finishItem or a discard; while it
 * lasts, the selection edits are refused through canEdit. Methods address items by their index in
 * items_, so a removal has to correct selectedIndex_ before signals go out. Edits return false, or
 * -1 where an index is expected, when they change nothing, and otherwise raise the item and
 * selection signals after the state is complete.
 */
#include "viewer/whiteboard/WhiteboardModel.h"

#include <QtCore/QRectF>
#include <QtCore/QtNumeric>

#include <algorithm>
#include <cmath>

namespace quenwick::viewer {

namespace whiteboard_model_detail {

// Guards the coordinates coming from QML before they reach the clamps, which would let NaN through
// into the stored geometry.
bool AreFinite(double a, double b)
{
    return std::isfinite(a) && std::isfinite(b);
}

// Equal as qFuzzyCompare sees value + 1, so values near 0 compare sensibly.
bool FuzzyEqualSizes(double a, double b)
{
    return qFuzzyCompare(a + 1.0, b + 1.0);
}

// The rectangle that hit tests and erasures test against, grown by `margin`.
bool GrownRectContains(const WhiteboardItem& item, double margin, QPointF point)
{
    // The margin is added on both sides, hence twice in the width and height; a rectangle from 0.2
    // to 0.4 with margin 0.01 accepts 0.19 to 0.41.
    return QRectF(item.x - margin, item.y - margin, item.width + 2.0 * margin, item.height + 2.0 * margin)
        .contains(point);
}

// The move along one axis that keeps [position, position + extent] inside [0, 1].
double LimitedMove(double position, double extent, double delta)
{
    const double room = 1.0 - (position + extent);
    // With start 0.7 and side 0.2 the room is 0.1, so a move of 0.5 becomes 0.1 and a move of -0.9
    // becomes -0.7.
    return delta > room ? room : std::max(-position, delta);
}

// The new side length with the start held fixed. Start 0.3 and side 0.2 leave room 0.7, so a
// change of 0.9 gives 0.7 and a change of -0.5 gives the minimum 0.01.
double ResizedExtent(double position, double extent, double delta)
{
    const double requested = extent + delta;
    const double room = 1.0 - position;
    return requested > room ? room : std::max(kWhiteboardMinimumStoredExtent, requested);
}

}  // namespace whiteboard_model_detail

WhiteboardModel::WhiteboardModel(QObject* parent)
    : QObject(parent)
{
    // Runs before a listener can be connected, so a restore failure is found by reading
    // operationMessage, not through its signal.
    restoreBoards();
}

void WhiteboardModel::setActive(bool active)
{
    if (active == active_) {
        return;
    }
    const bool wasDrawing = drawing_;
    if (drawing_) {
        // The discard emits; the write's own signals follow it.
        discardDrawingItem();
    }
    active_ = active;
    // Item and selection signals go out once on either path: from the discard when a drag was
    // running, from here otherwise.
    if (!wasDrawing) {
        emit itemsChanged();
        emit selectionChanged();
    }
    emit activeChanged();
}

QVariantList WhiteboardModel::items() const
{
    QVariantList list;
    list.reserve(items_.size());
    for (qsizetype i = 0; i < items_.size(); ++i) {
        // The selected flag is computed from the index on each read and is not stored in the item,
        // so selection changes must also raise itemsChanged.
        list.append(WhiteboardItemToVariant(items_[i], i == selectedIndex_));
    }
    return list;
}

QVariantMap WhiteboardModel::selectedItem() const
{
    return hasSelection() ? WhiteboardItemToVariant(items_[selectedIndex_], true) : QVariantMap();
}

void WhiteboardModel::setTool(const QString& tool)
{
    if (!IsWhiteboardTool(tool) || tool == tool_) {
        return;
    }
    // A tool change abandons a half-drawn item, because its type was fixed by the old tool when
    // the drag began.
    if (drawing_) {
        discardDrawingItem();
    }
    tool_ = tool;
    emit toolChanged();
}

void WhiteboardModel::setColor(const QColor& color)
{
    if (!color.isValid() || color == color_) {
        return;
    }
    color_ = color;
    emit colorChanged();
}

void WhiteboardModel::setSize(double size)
{
    if (!std::isfinite(size)) {
        return;
    }
    // Sizes below 1 are raised before the comparison, so setting 0.5 while the size is already 1
    // raises no signal.
    const double raised = std::max(size, 1.0);
    if (whiteboard_model_detail::FuzzyEqualSizes(raised, size_)) {
        return;
    }
    size_ = raised;
    emit sizeChanged();
}

void WhiteboardModel::emitItemsAndSelection()
{
    // Both are needed even for a plain geometry change: selectedItem is a map built from the item
    // and is notified through selectionChanged.
    emit itemsChanged();
    emit selectionChanged();
}

bool WhiteboardModel::beginItem(double x, double y)
{
    // One drag at a time: a second begin is refused until the first is finished, cancelled or
    // discarded.
    if (!active_ || !IsWhiteboardDrawingTool(tool_) || !whiteboard_model_detail::AreFinite(x, y) || drawing_ ||
        count() >= kWhiteboardMaximumItemCount) {
        return false;
    }
    const QPointF point = ClampToWhiteboard(QPointF(x, y));
    WhiteboardItem item;
    item.id = NewWhiteboardId();
    item.type = tool_;
    item.x = point.x();
    item.y = point.y();
    // Negative sides mean that no drag step has set a size yet. A rectangle or ellipse finished in
    // this state fails the size test in finishItem and is discarded.
    item.width = -1.0;
    item.height = -1.0;
    item.color = color_;
    item.strokeWidth = size_;
    if (tool_ == QLatin1String("pen")) {
        item.points = {point};
    } else if (tool_ == QLatin1String("line")) {
        // A line holds two points from the start, so updateItem can replace the last one while the
        // first stays where the drag began.
        item.points = {point, point};
    }
    items_.append(item);
    // The new item is selected as well as drawn, so it stays selected for editing once finished.
    selectedIndex_ = count() - 1;
    drawingIndex_ = selectedIndex_;
    drawingAnchor_ = point;
    drawing_ = true;
    emitItemsAndSelection();
    emit drawingChanged();
    return true;
}

bool WhiteboardModel::updateItem(double x, double y)
{
    if (!active_ || !drawing_ || drawingIndex_ < 0 || drawingIndex_ >= count() ||
        !whiteboard_model_detail::AreFinite(x, y)) {
        return false;
    }
    const QPointF point = ClampToWhiteboard(QPointF(x, y));
    WhiteboardItem& item = items_[drawingIndex_];
    if (item.type == QLatin1String("pen")) {
        const QPointF step = point - item.points.constLast();
        // Steps shorter than 0.001 are dropped to keep the point list small. At the point limit
        // the stroke stops growing, but the drag stays open and can still be finished.
        if (std::hypot(step.x(), step.y()) < 0.001 || item.points.size() >= kWhiteboardMaximumStrokePoints) {
            return false;
        }
        item.points.append(point);
    } else if (item.type == QLatin1String("line")) {
        item.points.last() = point;
    } else {
        // Taking the smaller and larger of anchor and pointer lets the drag run in any direction:
        // anchor (0.6, 0.6) and pointer (0.2, 0.8) give x 0.2, y 0.6, width 0.4 and height 0.2.
        const double left = std::min(drawingAnchor_.x(), point.x());
        const double top = std::min(drawingAnchor_.y(), point.y());
        item.x = left;
        item.y = top;
        item.width = std::max(drawingAnchor_.x(), point.x()) - left;
        item.height = std::max(drawingAnchor_.y(), point.y()) - top;
    }
    // Only pens and lines carry points; the box of the other shapes was set directly above.
    if (!item.points.isEmpty()) {
        FitWhiteboardStrokeBounds(item);
    }
    emitItemsAndSelection();
    return true;
}

bool WhiteboardModel::finishItem()
{
    if (!drawing_ || drawingIndex_ < 0 || drawingIndex_ >= count()) {
        return false;
    }
    WhiteboardItem& item = items_[drawingIndex_];
    bool keep = false;
    if (item.type == QLatin1String("pen")) {
        // One point is enough, so a tap with the pen is kept as a dot.
        keep = !item.points.isEmpty();
    } else if (item.type == QLatin1String("line")) {
        if (item.points.size() == 2) {
            const QPointF span = item.points[1] - item.points[0];
            // A line shorter than 0.002 counts as a stray click and is dropped.
            keep = std::hypot(span.x(), span.y()) >= 0.002;
        }
    } else if (item.type == QLatin1String("rectangle") || item.type == QLatin1String("ellipse")) {
        // Both sides must reach 0.002, so a drag that is purely horizontal or vertical leaves no
        // shape.
        keep = item.width >= 0.002 && item.height >= 0.002;
    }
    if (!keep) {
        discardDrawingItem();
        return false;
    }
    // Gives a tapped pen or an unmoved stroke its first real rectangle; shapes without points pass
    // through unchanged.
    FitWhiteboardStrokeBounds(item);
    drawing_ = false;
    drawingIndex_ = -1;
    emitItemsAndSelection();
    emit drawingChanged();
    return true;
}

void WhiteboardModel::cancelItem()
{
    if (drawing_) {
        discardDrawingItem();
    }
}

void WhiteboardModel::discardDrawingItem()
{
    if (drawingIndex_ >= 0 && drawingIndex_ < count()) {
        items_.removeAt(drawingIndex_);
    }
    // The drag state is cleared before the signals, so handlers that read the model see no drag in
    // progress.
    drawing_ = false;
    drawingIndex_ = -1;
    // Selection falls to the last remaining item, not to what was selected before the drag: with
    // three items and a fourth being drawn, index 3 becomes 2.
    selectedIndex_ = items_.isEmpty() ? -1 : std::min(selectedIndex_, count() - 1);
    emitItemsAndSelection();
    emit drawingChanged();
}

int WhiteboardModel::addText(double x, double y, const QString& text)
{
    const QString normalized = NormalizeWhiteboardText(text);
    if (!whiteboard_model_detail::AreFinite(x, y) || !active_ || normalized.isEmpty() ||
        count() >= kWhiteboardMaximumItemCount) {
        return -1;
    }
    // Size 4 gives a box height of 0.071 and a font size of 0.041; the clamps hold very thin or
    // thick sizes to a readable range.
    const double height = std::clamp(size_ * 0.0015 + 0.065, 0.07, 0.12);
    const QPointF point = ClampToWhiteboard(QPointF(x, y));
    WhiteboardItem item;
    item.id = NewWhiteboardId();
    item.type = QStringLiteral("text");
    // The box is 0.28 wide, so a start of at most 0.72 keeps its right edge on the surface; the
    // next line does the same for the bottom edge.
    item.x = std::min(0.72, point.x());
    item.y = std::min(1.0 - height, point.y());
    item.width = 0.28;
    item.height = height;
    item.color = color_;
    item.strokeWidth = size_;
    item.fontSize = std::clamp(size_ * 0.0015 + 0.035, 0.035, 0.075);
    item.text = normalized;
    items_.append(item);
    selectedIndex_ = count() - 1;
    emitItemsAndSelection();
    return selectedIndex_;
}

bool WhiteboardModel::setText(int index, const QString& text)
{
    const QString normalized = NormalizeWhiteboardText(text);
    if (index < 0 || index >= count() || !active_ || normalized.isEmpty() ||
        items_[index].type != QLatin1String("text") || items_[index].text == normalized) {
        return false;
    }
    // Only the words change; the box and the font size stay as they were.
    items_[index].text = normalized;
    emit itemsChanged();
    if (index == selectedIndex_) {
        emit selectionChanged();
    }
    return true;
}

int WhiteboardModel::itemAt(double x, double y) const
{
    if (!whiteboard_model_detail::AreFinite(x, y) || !active_ || drawing_) {
        return -1;
    }
    const QPointF point = ClampToWhiteboard(QPointF(x, y));
    // Searching from the end makes the most recently added of several overlapping items win.
    for (int i = count() - 1; i >= 0; --i) {
        const WhiteboardItem& item = items_[i];
        // Hits are tested against the rectangle, not the painted shape, so the inside of an
        // ellipse's box corner also counts. Stroke width 20 adds a margin of 0.01; widths up to 6
        // use 0.003.
        if (whiteboard_model_detail::GrownRectContains(item, std::max(item.strokeWidth / 2000.0, 0.003), point)) {
            return i;
        }
    }
    return -1;
}

bool WhiteboardModel::selectItem(int index)
{
    if (!canEdit() || index < 0 || index >= count() || index == selectedIndex_) {
        return false;
    }
    selectedIndex_ = index;
    emitItemsAndSelection();
    return true;
}

void WhiteboardModel::clearSelection()
{
    if (!canEdit() || selectedIndex_ < 0) {
        return;
    }
    selectedIndex_ = -1;
    emitItemsAndSelection();
}

bool WhiteboardModel::moveSelected(double deltaX, double deltaY)
{
    if (!canEdit() || !hasSelection() || !whiteboard_model_detail::AreFinite(deltaX, deltaY)) {
        return false;
    }
    WhiteboardItem& item = items_[selectedIndex_];
    const double dx = whiteboard_model_detail::LimitedMove(item.x, item.width, deltaX);
    const double dy = whiteboard_model_detail::LimitedMove(item.y, item.height, deltaY);
    // An item already against the edge it is pushed towards does not move, so no signal is raised.
    if (std::fabs(dx) <= 1e-12 && std::fabs(dy) <= 1e-12) {
        return false;
    }
    item.x += dx;
    item.y += dy;
    // Points and erasures are in surface coordinates, not relative to the box, so they must shift
    // by the same limited amounts to stay in place on the item.
    for (QPointF& point : item.points) {
        point += QPointF(dx, dy);
    }
    for (WhiteboardErasure& erasure : item.erasures) {
        erasure.x += dx;
        erasure.y += dy;
    }
    emitItemsAndSelection();
    return true;
}

bool WhiteboardModel::resizeSelected(double deltaWidth, double deltaHeight)
{
    if (!canEdit() || !hasSelection() || !whiteboard_model_detail::AreFinite(deltaWidth, deltaHeight)) {
        return false;
    }
    WhiteboardItem& item = items_[selectedIndex_];
    const double width = whiteboard_model_detail::ResizedExtent(item.x, item.width, deltaWidth);
    const double height = whiteboard_model_detail::ResizedExtent(item.y, item.height, deltaHeight);
    if (whiteboard_model_detail::FuzzyEqualSizes(width, item.width) &&
        whiteboard_model_detail::FuzzyEqualSizes(height, item.height)) {
        return false;
    }
    // Divides by the old sides, so they must not be zero; items kept by finishItem or made by
    // addText have positive sides.
    const double sx = width / item.width;
    const double sy = height / item.height;
    const QPointF topLeft(item.x, item.y);
    for (QPointF& point : item.points) {
        const QPointF offset = point - topLeft;
        point = topLeft + QPointF(offset.x() * sx, offset.y() * sy);
    }
    // A circle cannot stretch on one axis, so its radius grows by the geometric mean: factors 4
    // and 1 double it, while 2 and 0.5 leave it unchanged.
    const double radiusScale = std::sqrt(sx * sy);
    for (WhiteboardErasure& erasure : item.erasures) {
        erasure.x = item.x + (erasure.x - item.x) * sx;
        erasure.y = item.y + (erasure.y - item.y) * sy;
        erasure.radius *= radiusScale;
    }
    // Font size is a fraction of the surface height and follows the vertical factor alone. Stroke
    // width is in pixels and is left as it is.
    item.fontSize *= sy;
    item.width = width;
    item.height = height;
    emitItemsAndSelection();
    return true;
}

bool WhiteboardModel::eraseSelected(double x, double y, double radius)
{
    if (!canEdit() || !hasSelection() || !whiteboard_model_detail::AreFinite(x, y) || !std::isfinite(radius) ||
        radius <= 0.0) {
        return false;
    }
    WhiteboardItem& item = items_[selectedIndex_];
    const QPointF point = ClampToWhiteboard(QPointF(x, y));
    const double clampedRadius = std::clamp(radius, kWhiteboardMinimumErasureRadius, kWhiteboardMaximumErasureRadius);
    // The centre may lie outside the item by up to the radius, so an eraser can nibble at an edge.
    if (!whiteboard_model_detail::GrownRectContains(item, clampedRadius, point) ||
        item.erasures.size() >= kWhiteboardMaximumErasures) {
        return false;
    }
    if (!item.erasures.isEmpty()) {
        const WhiteboardErasure& last = item.erasures.constLast();
        // During a slow drag, circles closer than a quarter radius to the previous one are
        // skipped: with radius 0.04 the next centre must be at least 0.01 away.
        if (std::hypot(point.x() - last.x, point.y() - last.y) < 0.25 * clampedRadius) {
            return false;
        }
    }
    // Erasing adds a circle to the item and leaves its points and text untouched.
    item.erasures.append({point.x(), point.y(), clampedRadius});
    emitItemsAndSelection();
    return true;
}

bool WhiteboardModel::removeSelected()
{
    if (!canEdit() || !hasSelection()) {
        return false;
    }
    items_.removeAt(selectedIndex_);
    // The index stays put and so names the item that followed; after removing the last item it
    // steps back by one.
    selectedIndex_ = items_.isEmpty() ? -1 : std::min(selectedIndex_, count() - 1);
    emitItemsAndSelection();
    return true;
}

}  // namespace quenwick::viewer

/*
 * Keeps item geometry inside the unit square and turns items into the maps that QML reads. Two
 * small helpers do the clamping and growing for several of the public functions. A pen or line
 * gets its rectangle from its points, while a finished item is corrected in place before a board
 * stores it. No state is kept here: apart from the random id, results depend only on the
 * arguments.
 */
#include "viewer/whiteboard/WhiteboardItem.h"

#include <QtCore/QUuid>
#include <QtCore/QVariantList>

#include <algorithm>
#include <cmath>

namespace quenwick::viewer {

namespace whiteboard_item_detail {

double ClampItemCoordinate(double value)
{
    // NaN would come back as NaN, because both comparisons inside std::clamp are false for it;
    // GrowItemExtent therefore tests with isfinite first.
    return std::clamp(value, 0.0, 1.0);
}

// A rectangle side of at least `minimum` that starts at or after 0 and ends
// at or before 1, moving the start back when the side has to grow.
void GrowItemExtent(double& position, double& extent, double minimum)
{
    position = std::isfinite(position) ? ClampItemCoordinate(position) : 0.0;
    extent = std::isfinite(extent) ? std::clamp(extent, minimum, 1.0) : minimum;
    // Growing can push the far edge out: start 0.995 and side 0.002 with minimum 0.01 give 1.005,
    // so the start moves back to 0.99.
    if (position + extent > 1.0) {
        position = 1.0 - extent;
    }
}

}  // namespace whiteboard_item_detail

bool IsWhiteboardDrawingTool(const QString& tool)
{
    return tool == QLatin1String("pen") || tool == QLatin1String("line") || tool == QLatin1String("rectangle") ||
           tool == QLatin1String("ellipse");
}

bool IsWhiteboardTool(const QString& tool)
{
    return IsWhiteboardDrawingTool(tool) || tool == QLatin1String("select") || tool == QLatin1String("eraser") ||
           tool == QLatin1String("text");
}

bool IsWhiteboardItemType(const QString& type)
{
    return IsWhiteboardDrawingTool(type) || type == QLatin1String("text");
}

QString NewWhiteboardId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString NormalizeWhiteboardText(const QString& text)
{
    QString normalized = text;
    // The pair must go first; replacing lone CRs before it would turn one CR LF into two line
    // breaks.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Trimming before the cut keeps leading blanks from using up the length limit.
    return normalized.trimmed().left(kWhiteboardMaximumTextLength);
}

QPointF ClampToWhiteboard(QPointF point)
{
    return {whiteboard_item_detail::ClampItemCoordinate(point.x()),
            whiteboard_item_detail::ClampItemCoordinate(point.y())};
}

void FitWhiteboardStrokeBounds(WhiteboardItem& item)
{
    // Starting from opposite infinities lets the first finite point set all four limits.
    double minX = INFINITY;
    double minY = INFINITY;
    double maxX = -INFINITY;
    double maxY = -INFINITY;
    bool any = false;
    for (const QPointF& point : item.points) {
        if (!std::isfinite(point.x()) || !std::isfinite(point.y())) {
            continue;
        }
        any = true;
        minX = std::min(minX, point.x());
        minY = std::min(minY, point.y());
        maxX = std::max(maxX, point.x());
        maxY = std::max(maxY, point.y());
    }
    if (!any) {
        // An item without a finite point keeps its rectangle. finishItem relies on this when it
        // passes rectangles and ellipses, which have no points.
        return;
    }
    // Stroke width 4 gives a pad of 0.006; widths up to 2 stay at 0.003 and widths from 20 up stay
    // at 0.03.
    const double pad = std::clamp(item.strokeWidth * 0.0015, 0.003, 0.03);
    item.x = whiteboard_item_detail::ClampItemCoordinate(minX - pad);
    item.y = whiteboard_item_detail::ClampItemCoordinate(minY - pad);
    item.width =
        std::max(whiteboard_item_detail::ClampItemCoordinate(maxX + pad) - item.x, kWhiteboardMinimumStoredExtent);
    item.height =
        std::max(whiteboard_item_detail::ClampItemCoordinate(maxY + pad) - item.y, kWhiteboardMinimumStoredExtent);
    // Only the raised minimum can overrun the edge. With the points at x = 1 and a pad of 0.006,
    // the width 0.006 becomes 0.01 and x moves from 0.994 to 0.99.
    if (item.x + item.width > 1.0) {
        item.x = 1.0 - item.width;
    }
    if (item.y + item.height > 1.0) {
        item.y = 1.0 - item.height;
    }
}

QVariantMap WhiteboardItemToVariant(const WhiteboardItem& item, bool selected)
{
    QVariantList points;
    points.reserve(item.points.size());
    for (const QPointF& point : item.points) {
        points.append(point);
    }
    QVariantList erasures;
    erasures.reserve(item.erasures.size());
    for (const WhiteboardErasure& erasure : item.erasures) {
        erasures.append(QVariantMap{{QStringLiteral("x"), erasure.x},
                                    {QStringLiteral("y"), erasure.y},
                                    {QStringLiteral("radius"), erasure.radius}});
    }
    return {
        {QStringLiteral("id"), item.id},
        {QStringLiteral("type"), item.type},
        {QStringLiteral("x"), item.x},
        {QStringLiteral("y"), item.y},
        {QStringLiteral("width"), item.width},
        {QStringLiteral("height"), item.height},
        {QStringLiteral("color"), item.color},
        {QStringLiteral("strokeWidth"), item.strokeWidth},
        {QStringLiteral("fontSize"), item.fontSize},
        {QStringLiteral("text"), item.text},
        {QStringLiteral("points"), points},
        {QStringLiteral("erasures"), erasures},
        {QStringLiteral("selected"), selected},
    };
}

void MakeWhiteboardItemStorable(WhiteboardItem& item)
{
    // Each axis is corrected separately, so a thin but wide item changes only in height.
    whiteboard_item_detail::GrowItemExtent(item.x, item.width, kWhiteboardMinimumStoredExtent);
    whiteboard_item_detail::GrowItemExtent(item.y, item.height, kWhiteboardMinimumStoredExtent);
    if (!std::isfinite(item.strokeWidth) || item.strokeWidth < 1.0) {
        item.strokeWidth = 1.0;
    }
    item.fontSize = std::isfinite(item.fontSize)
                        ? std::clamp(item.fontSize, kWhiteboardMinimumFontSize, kWhiteboardMaximumFontSize)
                        : kWhiteboardMinimumFontSize;
    for (QPointF& point : item.points) {
        point = ClampToWhiteboard(point);
    }
    for (WhiteboardErasure& erasure : item.erasures) {
        erasure.x = whiteboard_item_detail::ClampItemCoordinate(erasure.x);
        erasure.y = whiteboard_item_detail::ClampItemCoordinate(erasure.y);
        erasure.radius = std::clamp(erasure.radius, kWhiteboardMinimumErasureRadius, kWhiteboardMaximumErasureRadius);
    }
}

}  // namespace quenwick::viewer

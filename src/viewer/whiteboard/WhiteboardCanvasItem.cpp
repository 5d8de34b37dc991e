/*
 * Paints one whiteboard drawing, given as a variant map, into a Qt Quick item. setDrawing stores
 * the map and schedules a repaint; paint then builds a CanvasMapping from the drawing's rectangle
 * and the item's pixel size, and draws the shape that the type names. Erasures are applied last,
 * since they work by removing pixels already painted. The helpers share the pen that paint sets
 * and the mapping it passes to them.
 */
#include "viewer/whiteboard/WhiteboardCanvasItem.h"

#include <QtCore/QPointF>
#include <QtCore/QVariantList>
#include <QtGui/QColor>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>
#include <QtQml/QQmlEngine>

#include <algorithm>

namespace quenwick::viewer {

namespace whiteboard_canvas_item_detail {

// Maps normalised board coordinates into the item's pixels.
struct CanvasMapping {
    // The drawing's rectangle in board coordinates. Width and height are divisors in Map and must
    // not be zero; paint raises them to at least 0.000001.
    double x = 0.0;
    double y = 0.0;
    double width = 1.0;
    double height = 1.0;
    double pixelWidth = 0.0;
    double pixelHeight = 0.0;

    QPointF Map(QPointF point) const
    {
        // With x 0.25, width 0.5 and pixelWidth 200, a point at 0.5 maps to (0.5 - 0.25) / 0.5 *
        // 200 = 100.
        return {(point.x() - x) / width * pixelWidth, (point.y() - y) / height * pixelHeight};
    }
};

QList<QPointF> ReadCanvasPoints(const QVariant& value)
{
    QList<QPointF> points;
    const QVariantList entries = value.toList();
    points.reserve(entries.size());
    for (const QVariant& entry : entries) {
        // An entry that cannot become a QPointF is skipped, so the result may be shorter than the
        // input, or empty.
        if (entry.canConvert<QPointF>()) {
            points.append(entry.toPointF());
        }
    }
    return points;
}

void PaintStroke(QPainter* painter, const QString& type, const QList<QPointF>& points, const CanvasMapping& mapping,
                 const QColor& color, double radius)
{
    // One point has no segment to stroke, so it becomes a filled dot. `radius` is the full pen
    // width, hence the halves.
    if (points.size() == 1) {
        painter->setBrush(color);
        painter->drawEllipse(mapping.Map(points.first()), radius / 2.0, radius / 2.0);
        return;
    }
    if (points.size() < 2) {
        return;
    }
    QPainterPath path(mapping.Map(points.first()));
    // A line joins only its first and last points; a pen stroke passes through all of them in
    // order.
    if (type == QLatin1String("line")) {
        path.lineTo(mapping.Map(points.last()));
    } else {
        for (qsizetype i = 1; i < points.size(); ++i) {
            path.lineTo(mapping.Map(points[i]));
        }
    }
    painter->drawPath(path);
}

void PaintText(QPainter* painter, const QVariantMap& drawing, const CanvasMapping& mapping, const QColor& color)
{
    const QString text = drawing.value(QStringLiteral("text")).toString();
    const double fontSize = drawing.value(QStringLiteral("fontSize")).toDouble();
    // The font size is scaled like a height: 0.125 in a drawing 0.25 high, shown 100 pixels high,
    // asks for 50. The clamp keeps the value in range for the cast to int.
    const int requested = int(std::clamp(fontSize / mapping.height * mapping.pixelHeight, 1.0, 512.0));
    const QSizeF box(mapping.pixelWidth, mapping.pixelHeight);
    painter->setFont(FitWhiteboardTextFont(text, box, requested));
    painter->setPen(color);
    painter->drawText(QRectF(QPointF(0.0, 0.0), box), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
}

void ClearErasures(QPainter* painter, const QVariant& value, const CanvasMapping& mapping)
{
    painter->save();
    // DestinationOut lowers the alpha of what is already there by the alpha of the source, so the
    // opaque brush clears pixels and its colour does not show. save() and restore() keep this mode
    // from reaching later painting.
    painter->setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    for (const QVariant& entry : value.toList()) {
        const QVariantMap erasure = entry.toMap();
        const double radius = erasure.value(QStringLiteral("radius")).toDouble();
        const QPointF centre = mapping.Map(
            {erasure.value(QStringLiteral("x")).toDouble(), erasure.value(QStringLiteral("y")).toDouble()});
        // Each axis has its own scale, so the erasure can be an ellipse in pixels. Radius 0.01
        // with width 0.2 on 100 pixels gives 5; the minimum of 1 keeps a tiny one visible.
        const double rx = std::max(mapping.pixelWidth * radius / mapping.width, 1.0);
        const double ry = std::max(mapping.pixelHeight * radius / mapping.height, 1.0);
        painter->drawEllipse(centre, rx, ry);
    }
    painter->restore();
}

}  // namespace whiteboard_canvas_item_detail

WhiteboardCanvasItem::WhiteboardCanvasItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // The transparent fill and non-opaque painting let the scene behind show through unpainted and
    // erased areas.
    setFillColor(Qt::transparent);
    setOpaquePainting(false);
}

void WhiteboardCanvasItem::setDrawing(const QVariantMap& drawing)
{
    // An equal map causes neither a repaint nor a signal, which also stops a binding loop from
    // running on.
    if (drawing == drawing_) {
        return;
    }
    drawing_ = drawing;
    update();
    emit drawingChanged();
}

void WhiteboardCanvasItem::paint(QPainter* painter)
{
    const double pixelWidth = width();
    const double pixelHeight = height();
    if (painter == nullptr || drawing_.isEmpty() || pixelWidth <= 0.0 || pixelHeight <= 0.0) {
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    whiteboard_canvas_item_detail::CanvasMapping mapping;
    mapping.x = drawing_.value(QStringLiteral("x")).toDouble();
    mapping.y = drawing_.value(QStringLiteral("y")).toDouble();
    mapping.width = std::max(drawing_.value(QStringLiteral("width")).toDouble(), 0.000001);
    mapping.height = std::max(drawing_.value(QStringLiteral("height")).toDouble(), 0.000001);
    mapping.pixelWidth = pixelWidth;
    mapping.pixelHeight = pixelHeight;
    const QColor color = drawing_.value(QStringLiteral("color")).value<QColor>();
    // The stroke width is taken in pixels and does not scale with the item.
    const double radius = std::clamp(drawing_.value(QStringLiteral("strokeWidth")).toDouble(), 1.0, 64.0);
    painter->setPen(QPen(QBrush(color, Qt::SolidPattern), radius, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);

    const QString type = drawing_.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("pen") || type == QLatin1String("line")) {
        whiteboard_canvas_item_detail::PaintStroke(
            painter, type, whiteboard_canvas_item_detail::ReadCanvasPoints(drawing_.value(QStringLiteral("points"))),
            mapping, color, radius);
    } else if (type == QLatin1String("rectangle") || type == QLatin1String("ellipse")) {
        // The pen is centred on the outline, so the shape is inset by half its width to stay
        // within the item: 100 pixels with a pen of 10 runs from 5 to 95. An item thinner than the
        // pen gets a size of zero, not a negative one.
        const QRectF inner(radius / 2.0, radius / 2.0, std::max(pixelWidth - radius, 0.0),
                           std::max(pixelHeight - radius, 0.0));
        if (type == QLatin1String("rectangle")) {
            painter->drawRect(inner);
        } else {
            painter->drawEllipse(inner);
        }
    } else if (type == QLatin1String("text")) {
        whiteboard_canvas_item_detail::PaintText(painter, drawing_, mapping, color);
    }
    // Must follow the shape, as there would be nothing to remove before it.
    whiteboard_canvas_item_detail::ClearErasures(painter, drawing_.value(QStringLiteral("erasures")), mapping);
}

void RegisterWhiteboardQmlTypes()
{
    // Has to run before QML that imports Quenwick.Viewer 1.0 is loaded, or the type is not found.
    qmlRegisterType<WhiteboardCanvasItem>("Quenwick.Viewer", 1, 0, "WhiteboardCanvasItem");
}

}  // namespace quenwick::viewer

#pragma once

#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtGui/QFont>
#include <QtQuick/QQuickPaintedItem>

namespace quenwick::viewer {

// Paints one whiteboard item from its map form into the item's own
// rectangle: strokes and shapes with a round pen, text fitted to the box,
// then the item's erasure circles cleared out of what it painted. Painting
// reads only the map and the item's size, so the image export can call
// paint() on an instance outside any scene.
class WhiteboardCanvasItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QVariantMap drawing READ drawing WRITE setDrawing NOTIFY drawingChanged)

public:
    explicit WhiteboardCanvasItem(QQuickItem* parent = nullptr);

    QVariantMap drawing() const { return drawing_; }
    void setDrawing(const QVariantMap& drawing);

    void paint(QPainter* painter) override;

signals:
    void drawingChanged();

private:
    QVariantMap drawing_;
};

// The largest pixel size, at most the requested one and 512, at which the
// word-wrapped text fits the box and no word is wider than it; 1 when none
// fits.
QFont FitWhiteboardTextFont(const QString& text, QSizeF box, int requestedPixelSize);

// Makes WhiteboardCanvasItem known to QML as module "Quenwick.Viewer" 1.0.
void RegisterWhiteboardQmlTypes();

}  // namespace quenwick::viewer

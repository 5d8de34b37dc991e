#pragma once

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>

// One annotation of a whiteboard drawing. Geometry is normalised to the
// drawing surface: (0, 0) top-left, (1, 1) bottom-right, the two axes scaled
// independently; stroke width is in pixels, font size a fraction of the
// surface height.
namespace quenwick::viewer {

struct WhiteboardErasure {
    double x = 0.0;
    double y = 0.0;
    double radius = 0.0;
};

struct WhiteboardItem {
    QString id;
    QString type;
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    QColor color;
    double strokeWidth = 4.0;
    double fontSize = 0.05;
    QString text;
    QList<QPointF> points;
    QList<WhiteboardErasure> erasures;
};

inline constexpr int kWhiteboardMaximumItemCount = 512;
inline constexpr int kWhiteboardMaximumStrokePoints = 16384;
inline constexpr int kWhiteboardMaximumErasures = 4096;
inline constexpr int kWhiteboardMaximumTextLength = 500;
inline constexpr double kWhiteboardMinimumErasureRadius = 0.002;
inline constexpr double kWhiteboardMaximumErasureRadius = 0.2;
// What a stored item must keep to read back from a board set.
inline constexpr double kWhiteboardMinimumStoredExtent = 0.01;
inline constexpr double kWhiteboardMinimumFontSize = 0.001;
inline constexpr double kWhiteboardMaximumFontSize = 10.0;

// "pen", "line", "rectangle" and "ellipse": the tools that make an item by dragging.
bool IsWhiteboardDrawingTool(const QString& tool);
// The drawing tools, "select", "eraser" and "text"; case-sensitive.
bool IsWhiteboardTool(const QString& tool);
// The five item types a drawing may hold.
bool IsWhiteboardItemType(const QString& type);

// A random version-4 UUID, 36 characters, without braces.
QString NewWhiteboardId();

// CR LF and CR become LF, trimmed, at most 500 characters.
QString NormalizeWhiteboardText(const QString& text);

// Each component limited to [0, 1].
QPointF ClampToWhiteboard(QPointF point);

// Fits a pen's or line's rectangle around its points with a pad that grows
// with the stroke width, at least 0.01 per axis and inside the surface.
void FitWhiteboardStrokeBounds(WhiteboardItem& item);

// The 13-key map QML and the canvas item see.
QVariantMap WhiteboardItemToVariant(const WhiteboardItem& item, bool selected);

// Brings an item within what a board set's reader accepts, changing it as
// little as possible: a rectangle grown to 0.01 per axis (kept inside the
// surface), points and erasure centres inside [0, 1], erasure radii and
// the font size within their ranges. Items made by the tools only ever need
// these small corrections; a board is stored with its items made storable
// so that every persisted board reads back.
void MakeWhiteboardItemStorable(WhiteboardItem& item);

}  // namespace quenwick::viewer

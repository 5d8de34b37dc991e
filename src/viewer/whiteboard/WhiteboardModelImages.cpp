/*
 * Renders a board to a transparent PNG and reports how image exports ended. The transparent export
 * runs here from start to end: it derives the pixel size from the board's plane, paints the items
 * in their stored order and saves the image. For an image with background the pieces are separate
 * calls: one resolves the path, one saves an image handed in as a variant, and one sets the final
 * message.
 */
#include "viewer/whiteboard/WhiteboardBoardSet.h"
#include "viewer/whiteboard/WhiteboardCanvasItem.h"
#include "viewer/whiteboard/WhiteboardModel.h"
#include "viewer/whiteboard/WhiteboardPng.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>

namespace quenwick::viewer {

namespace whiteboard_model_images_detail {

// Paints every item into one shared image, each through its own canvas
// item placed over its box; later erasures clear what earlier items painted.
void PaintBoardItems(QPainter& painter, const WhiteboardBoard& board, QSize imageSize)
{
    const double imageWidth = imageSize.width();
    const double imageHeight = imageSize.height();
    // Stroke widths are stored for the board's canvas and scaled by the smaller of the two ratios.
    // A 1024 by 512 canvas on a 2048 by 1024 image gives 2, so a stroke of 3 is painted 6 wide.
    // The floor of 0.01 keeps the scale above zero.
    const double strokeScale =
        std::max(std::min(imageWidth / board.canvasWidth, imageHeight / board.canvasHeight), 0.01);
    for (const WhiteboardItem& item : board.items) {
        // Item coordinates are fractions of the image: x 0.25 on 2048 pixels starts at 512. A flat
        // item, such as a level line with height 0, still gets a box one pixel high.
        const QRectF box(item.x * imageWidth, item.y * imageHeight, std::max(item.width * imageWidth, 1.0),
                         std::max(item.height * imageHeight, 1.0));
        QVariantMap drawing = WhiteboardItemToVariant(item, false);
        // Replaces the stroke width in this copy of the item and leaves the board itself unscaled.
        // It has to happen before setDrawing() hands the map over.
        drawing.insert(QStringLiteral("strokeWidth"), item.strokeWidth * strokeScale);
        WhiteboardCanvasItem canvas;
        canvas.setWidth(box.width());
        canvas.setHeight(box.height());
        canvas.setDrawing(drawing);
        // The canvas item paints from its own origin, so the painter is moved to the box first.
        // Saving and restoring keeps that shift, and any state paint() changes, away from the next
        // item.
        painter.save();
        painter.translate(box.topLeft());
        canvas.paint(&painter);
        painter.restore();
    }
}

}  // namespace whiteboard_model_images_detail

bool WhiteboardModel::exportBoardContentImage(int index, const QUrl& fileUrl)
{
    const QString path = WhiteboardLocalFilePath(fileUrl);
    if (!isBoardIndex(index) || path.isEmpty()) {
        setOperationMessage(QStringLiteral("Choose a valid drawing and local image file."));
        return false;
    }
    const WhiteboardBoard& board = boards_[size_t(index)];
    const QSize size = WhiteboardImageSize(board.planeWidth, board.planeHeight);
    if (size.isEmpty()) {
        setOperationMessage(QStringLiteral("The drawing has invalid image dimensions."));
        return false;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        setOperationMessage(QStringLiteral("The transparent drawing image could not be created."));
        return false;
    }
    // A new QImage has uninitialized pixels, so without this fill the parts no item covers would
    // show arbitrary content.
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is encoded; a painter should not still be
        // active on an image that is being saved.
        QPainter painter(&image);
        if (!painter.isActive()) {
            setOperationMessage(QStringLiteral("The transparent drawing image could not be rendered."));
            return false;
        }
        whiteboard_model_images_detail::PaintBoardItems(painter, board, size);
    }
    if (!SaveWhiteboardPng(image, path)) {
        setOperationMessage(QStringLiteral("The transparent drawing image could not be saved."));
        return false;
    }
    setOperationMessage(QStringLiteral("Transparent drawing image exported."));
    return true;
}

QString WhiteboardModel::imageExportPath(const QUrl& fileUrl) const
{
    return WhiteboardLocalFilePath(fileUrl);
}

bool WhiteboardModel::saveBoardBackgroundImage(const QVariant& imageValue, const QUrl& fileUrl)
{
    // Sets no operation message, unlike the transparent export; the outcome is only returned, and
    // finishBoardImageExport() turns such a result into text. A null image or an empty path is
    // refused by SaveWhiteboardPng().
    if (!imageValue.canConvert<QImage>()) {
        return false;
    }
    return SaveWhiteboardPng(imageValue.value<QImage>(), WhiteboardLocalFilePath(fileUrl));
}

void WhiteboardModel::finishBoardImageExport(bool success, bool fullBackground)
{
    if (success) {
        setOperationMessage(fullBackground ? QStringLiteral("Drawing image with background exported.")
                                           : QStringLiteral("Transparent drawing image exported."));
    } else {
        setOperationMessage(fullBackground ? QStringLiteral("The drawing image with background could not be saved.")
                                           : QStringLiteral("The transparent drawing image could not be saved."));
    }
}

}  // namespace quenwick::viewer

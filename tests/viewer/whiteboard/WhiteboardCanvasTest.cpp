// The canvas item painted into images, the text fitting, and the PNG export
// of a placed drawing.

#include "WhiteboardTestSupport.h"
#include "viewer/whiteboard/WhiteboardCanvasItem.h"
#include "viewer/whiteboard/WhiteboardPng.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>

using quenwick::viewer::WhiteboardBoard;
using quenwick::viewer::WhiteboardCanvasItem;
using quenwick::viewer::WhiteboardItem;
using quenwick::viewer::WhiteboardItemToVariant;
using quenwick::viewer::WhiteboardModel;

namespace {

// Fully opaque, so a pixel with alpha 255 must show exactly this colour. Its red channel of 255 is
// checked on its own in missingStrokeWidthPaintsOnePixel.
const QColor kInk(QStringLiteral("#ff785a"));

WhiteboardItem CanvasItem(const char* type, double x, double y, double width, double height)
{
    WhiteboardItem item;
    item.type = QString::fromLatin1(type);
    item.x = x;
    item.y = y;
    item.width = width;
    item.height = height;
    item.color = kInk;
    return item;
}

// Paints a map on a transparent image of the given size.
QImage Paint(const QVariantMap& drawing, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised memory, so without this fill the transparency checks would
    // read random pixels.
    image.fill(Qt::transparent);
    WhiteboardCanvasItem canvas;
    // Size and drawing must be set before paint(), which is called directly here, without a window
    // or scene.
    canvas.setWidth(width);
    canvas.setHeight(height);
    canvas.setDrawing(drawing);
    QPainter painter(&image);
    canvas.paint(&painter);
    return image;
}

// Converts the record to a map first, so these tests also cover the conversion the canvas depends
// on.
QImage Paint(const WhiteboardItem& item, int width, int height)
{
    return Paint(WhiteboardItemToVariant(item, false), width, height);
}

// pixel() returns the colour with premultiplication undone, so alpha and colour channels can be
// compared directly.
int Alpha(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

// Stops at the first pixel with any ink, so even a faint antialiased edge counts as painted.
bool IsTransparent(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (Alpha(image, x, y) != 0) {
                return false;
            }
        }
    }
    return true;
}

// The painted columns of one row: first and last with alpha above half.
QPair<int, int> PaintedSpan(const QImage& image, int y)
{
    // Both ends are inclusive, and {-1, -1} means nothing was painted. Gaps between the ends go
    // unnoticed.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (Alpha(image, x, y) > 127) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    return {first, last};
}

void SaveScreenshot(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUENWICK_SCREENSHOT_DIR");
    // Without the environment variable nothing is written, so an ordinary run leaves no pictures
    // behind.
    if (folder.isEmpty()) {
        return;
    }
    // Over the viewer's dark backdrop, as the drawing shows in the scene.
    QImage shown(image.size(), QImage::Format_RGB32);
    shown.fill(QColor(QStringLiteral("#2c3038")));
    QPainter painter(&shown);
    painter.drawImage(0, 0, image);
    painter.end();
    shown.save(folder + QLatin1Char('/') + name);
}

}  // namespace

// Most tests paint one item straight into an image and probe single pixels; the later ones go
// through the model to PNG files on disk. Because edges are antialiased, the probes treat alpha
// above 127 as painted and allow measured widths to be off by one pixel.
class WhiteboardCanvasTest : public QObject {
    Q_OBJECT

private slots:
    void init() { quenwick::test::PrepareWhiteboardTest(); }

    void paintsNothingWithoutAMapOrASize()
    {
        QVERIFY(IsTransparent(Paint(QVariantMap(), 40, 40)));
        // This canvas has a drawing but is never given a width or height, so it must leave the
        // image untouched. The null painter must be tolerated too.
        WhiteboardCanvasItem canvas;
        canvas.setDrawing(WhiteboardItemToVariant(CanvasItem("rectangle", 0, 0, 1, 1), false));
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        canvas.paint(&painter);
        canvas.paint(nullptr);
        painter.end();
        QVERIFY(IsTransparent(image));
    }

    void writingTheSameMapEmitsOnce()
    {
        WhiteboardCanvasItem canvas;
        QSignalSpy changed(&canvas, &WhiteboardCanvasItem::drawingChanged);
        const QVariantMap drawing = WhiteboardItemToVariant(CanvasItem("ellipse", 0, 0, 1, 1), false);
        canvas.setDrawing(drawing);
        // A separate map with equal content must not signal, so the comparison is by value. The
        // first drawing and the first clearing are the two changes counted below.
        canvas.setDrawing(QVariantMap(drawing));
        canvas.setDrawing(QVariantMap());
        canvas.setDrawing(QVariantMap());
        QCOMPARE(changed.count(), 2);
    }

    void rectangleStrokeStaysInside_data()
    {
        QTest::addColumn<double>("strokeWidth");
        QTest::addColumn<int>("painted");
        // The rows show the stroke width limited to 1 to 64 pixels: 4 stays, 0 is raised to 1 and
        // 100 is cut to 64.
        QTest::newRow("4 pixels") << 4.0 << 4;
        QTest::newRow("0 is 1 pixel") << 0.0 << 1;
        QTest::newRow("100 is 64 pixels") << 100.0 << 64;
    }

    void rectangleStrokeStaysInside()
    {
        QFETCH(double, strokeWidth);
        QFETCH(int, painted);
        // The canvas covers the item's own box, so the position 0.2 does not shift the painting
        // and the stroke begins at column 0.
        WhiteboardItem item = CanvasItem("rectangle", 0.2, 0.2, 0.5, 0.5);
        item.strokeWidth = strokeWidth;
        const QImage image = Paint(item, 200, 200);
        // The left edge of the stroke starts at column 0 and is `painted` wide.
        int width = 0;
        // Row 100 is halfway down, beyond the reach of the top and bottom edges even at 64 pixels,
        // so the run measures the left edge alone.
        while (width < 200 && Alpha(image, width, 100) > 127) {
            ++width;
        }
        QVERIFY2(std::abs(width - painted) <= 1, qPrintable(QString::number(width)));
        if (painted < 60) {
            QCOMPARE(Alpha(image, 100, 100), 0);
        }
    }

    void missingStrokeWidthPaintsOnePixel()
    {
        QVariantMap drawing = WhiteboardItemToVariant(CanvasItem("rectangle", 0, 0, 1, 1), false);
        // Covers an absent entry, as opposed to the explicit 0 above. Column 0 is painted and
        // column 2 is clear, so the fallback is a thin line.
        drawing.remove(QStringLiteral("strokeWidth"));
        drawing.insert(QStringLiteral("color"), QStringLiteral("#ff785a"));
        const QImage image = Paint(drawing, 50, 50);
        QVERIFY(Alpha(image, 0, 25) > 127);
        QCOMPARE(Alpha(image, 2, 25), 0);
        QCOMPARE(QColor::fromRgba(image.pixel(0, 25)).red(), 255);
    }

    void penDotAndEmptyPen()
    {
        WhiteboardItem dot = CanvasItem("pen", 0.0, 0.0, 1.0, 1.0);
        dot.strokeWidth = 10.0;
        // Points are fractions of the item's box: 0.5 of 100 pixels puts the dot's centre at 50,
        // and it should cover columns 40 to 59.
        dot.points = {QPointF(0.5, 0.5)};
        const QImage image = Paint(dot, 100, 100);
        const QPair<int, int> span = PaintedSpan(image, 50);
        // A filled dot reaching R = 10 pixels from its centre (radius R / 2 plus half the pen).
        QVERIFY2(std::abs(span.first - 40) <= 1 && std::abs(span.second - 59) <= 1,
                 qPrintable(QStringLiteral("%1..%2").arg(span.first).arg(span.second)));
        QVERIFY(Alpha(image, 50, 50) > 250);
        // A pen item without points paints nothing at all, not even a dot.
        dot.points.clear();
        QVERIFY(IsTransparent(Paint(dot, 100, 100)));
    }

    void lineDrawsFirstToLast()
    {
        WhiteboardItem line = CanvasItem("line", 0.0, 0.0, 1.0, 1.0);
        line.strokeWidth = 4.0;
        // In pixels the points are (10, 50), (50, 10) and (90, 50). A line joins the first and
        // last, so it crosses (50, 50) and ignores the middle point. The same points as a pen
        // stroke go through (50, 10) and miss (50, 50).
        line.points = {QPointF(0.1, 0.5), QPointF(0.5, 0.1), QPointF(0.9, 0.5)};
        const QImage image = Paint(line, 100, 100);
        QVERIFY(Alpha(image, 50, 50) > 127);
        QCOMPARE(Alpha(image, 50, 10), 0);
        line.type = QStringLiteral("pen");
        const QImage pen = Paint(line, 100, 100);
        QVERIFY(Alpha(pen, 50, 10) > 127);
        QCOMPARE(Alpha(pen, 50, 50), 0);
    }

    void narrowRectangleCollapses()
    {
        WhiteboardItem item = CanvasItem("rectangle", 0.0, 0.0, 1.0, 1.0);
        // Half of this stroke is 10 pixels, the full width of the image, so the two sides overlap
        // completely.
        item.strokeWidth = 20.0;
        const QImage image = Paint(item, 10, 60);
        // The inner rectangle has zero width at x = 10; the stroke still paints.
        QVERIFY(Alpha(image, 5, 30) > 127);
    }

    void erasuresClearCircles()
    {
        WhiteboardItem item = CanvasItem("rectangle", 0.0, 0.0, 1.0, 1.0);
        // Strokes of 64 pixels from both sides overlap in a box of 100, so the whole box is inked
        // and any clear pixel must come from an erasure.
        item.strokeWidth = 64.0;
        // An erasure holds a centre and a radius as fractions. The first is centred at (0, 50)
        // with radius 10: (2, 50) and (5, 45), about 7 pixels away, are cleared, while (2, 30), 20
        // pixels away, stays.
        item.erasures = {{0.0, 0.5, 0.1}, {0.5, 0.0, 0.0}};
        const QImage image = Paint(item, 100, 100);
        QCOMPARE(Alpha(image, 2, 50), 0);
        QCOMPARE(Alpha(image, 5, 45), 0);
        QVERIFY(Alpha(image, 2, 30) > 127);
        // Radius 0 still clears a circle of 1-pixel radii on the top edge.
        QVERIFY(Alpha(image, 50, 0) < 127);
        // More than four pixels from the second centre, so the tiny circle must not reach it.
        QVERIFY(Alpha(image, 53, 3) > 250);
    }

    void textFitsItsBox()
    {
        const QString word = QStringLiteral("Wide");
        // Forty wide letters cannot fit into 30 pixels at any size, so the result stops at the
        // smallest size, 1.
        QCOMPARE(quenwick::viewer::FitWhiteboardTextFont(QString(40, QLatin1Char('W')), QSizeF(30, 200), 100).pixelSize(), 1);
        const QFont tall = quenwick::viewer::FitWhiteboardTextFont(word, QSizeF(400, 400), 600);
        QVERIFY(tall.pixelSize() > 20 && tall.pixelSize() < 512);
        // Half a pixel of tolerance absorbs fractional font metrics.
        QVERIFY(QFontMetricsF(tall).horizontalAdvance(word) <= 400.5);
        QFont larger = tall;
        larger.setPixelSize(tall.pixelSize() + 1);
        // Shows that the fitted size is the largest possible: one pixel more must overflow in
        // width or in wrapped height. The box of 100000 is tall enough not to limit the wrapped
        // text, so its real height is measured.
        QVERIFY(QFontMetricsF(larger).horizontalAdvance(word) > 400.5 ||
                QFontMetricsF(larger).boundingRect(QRectF(0, 0, 400, 100000), Qt::AlignLeft | Qt::TextWordWrap, word).height() > 400.5);
        // The requested size is an upper bound: 12 stays 12 although the box has room for more.
        QCOMPARE(quenwick::viewer::FitWhiteboardTextFont(word, QSizeF(400, 400), 12).pixelSize(), 12);
        // With ample room and a request of 9000, the size still stops at 512.
        QCOMPARE(quenwick::viewer::FitWhiteboardTextFont(QStringLiteral("a"), QSizeF(5000, 5000), 9000).pixelSize(), 512);
        QCOMPARE(tall.hintingPreference(), QFont::PreferFullHinting);
        QCOMPARE(tall.family(), QStringLiteral("DejaVu Sans"));
    }

    void textIsPaintedInItsColour()
    {
        WhiteboardItem item = CanvasItem("text", 0.0, 0.0, 0.28, 0.071);
        item.text = QStringLiteral("Brake");
        item.fontSize = 0.041;
        const QImage image = Paint(item, 287, 41);
        SaveScreenshot(image, QStringLiteral("whiteboard_text_item.png"));
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Just fully opaque pixels are compared. Edge pixels are partly transparent, and
                // premultiplied storage rounds their colour.
                if (Alpha(image, x, y) == 255) {
                    ++inked;
                    QCOMPARE(QColor::fromRgba(image.pixel(x, y)).rgb(), kInk.rgb());
                }
            }
        }
        // Guards against a blank image, for which the loop above would compare nothing and pass.
        QVERIFY(inked > 50);
        // The last column is clear, so the word ends before the right edge instead of being cut
        // off there.
        QCOMPARE(Alpha(image, 286, 20), 0);
    }

    void imageSizes_data()
    {
        QTest::addColumn<double>("planeWidth");
        QTest::addColumn<double>("planeHeight");
        QTest::addColumn<QSize>("size");
        // The longer side becomes 2048 and the other keeps the proportion: 2048 × 6 / 10 = 1228.8,
        // rounded to 1229.
        QTest::newRow("10 x 6") << 10.0 << 6.0 << QSize(2048, 1229);
        QTest::newRow("6 x 10") << 6.0 << 10.0 << QSize(1229, 2048);
        QTest::newRow("square") << 3.0 << 3.0 << QSize(2048, 2048);
        // The short side would come to about 0.00002 pixels and is raised to 1, so the image can
        // still be created.
        QTest::newRow("thin") << 1000000.0 << 0.01 << QSize(2048, 1);
        // A side of zero or NaN has no usable proportion; the result is the default QSize, which
        // is invalid.
        QTest::newRow("zero height") << 1.0 << 0.0 << QSize();
        QTest::newRow("NaN") << std::nan("") << 1.0 << QSize();
    }

    void imageSizes()
    {
        QFETCH(double, planeWidth);
        QFETCH(double, planeHeight);
        QFETCH(QSize, size);
        QCOMPARE(quenwick::viewer::WhiteboardImageSize(planeWidth, planeHeight), size);
    }

    void exportsATransparentPng()
    {
        QTemporaryDir folder;
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        // Set before drawing so that the rectangle takes this colour, which is compared in the
        // exported file below.
        model->setColor(kInk);
        quenwick::test::DrawWhiteboardRectangle(*model, 0.1, 0.1, 0.5, 0.5);
        model->setTool(QStringLiteral("ellipse"));
        model->beginItem(0.4, 0.4);
        model->updateItem(0.9, 0.9);
        model->finishItem();
        // The ellipse was finished last and is the selected item, so the erasure is recorded on it
        // and not on the rectangle.
        model->setTool(QStringLiteral("eraser"));
        // The ellipse's erasure at the rectangle's bottom-right corner also
        // clears the rectangle painted before it.
        QVERIFY(model->eraseSelected(0.5, 0.5, 0.05));
        model->addText(0.55, 0.1, QStringLiteral("Turn in late"));
        // The export works on a placed board, not on the current drawing, so placing must come
        // first.
        QCOMPARE(model->captureCurrentBoard("Plan", quenwick::test::WhiteboardTestCapture()), 0);

        const QString path = folder.filePath("plan.png");
        QVERIFY(model->exportBoardContentImage(0, QUrl::fromLocalFile(path)));
        QCOMPARE(model->operationMessage(), QStringLiteral("Transparent drawing image exported."));
        const QImage image(path);
        SaveScreenshot(image, QStringLiteral("whiteboard_transparent_export.png"));
        QCOMPARE(image.size(), QSize(2048, 1229));
        QVERIFY(image.hasAlphaChannel());
        // Row 20 lies above everything drawn, since the content starts at 0.1 × 1229, about row
        // 123.
        QCOMPARE(Alpha(image, 1024, 20), 0);
        // The rectangle's left edge at x = 0.1 × 2048, stroke 4 × 2 = 8 pixels wide.
        const int top = int(0.3 * 1229);
        // The left stroke covers roughly columns 205 to 213. Column 208 is inside it, and column
        // 230 is in the unfilled interior.
        QVERIFY(Alpha(image, 208, top) > 127);
        QCOMPARE(Alpha(image, 230, top), 0);
        QCOMPARE(QColor::fromRgba(image.pixel(208, top)).rgb(), kInk.rgb());
        // Cleared by the later item's erasure.
        QCOMPARE(Alpha(image, 1020, int(0.5 * 1229) - 4), 0);
        QVERIFY(Alpha(image, 1020, int(0.3 * 1229)) > 127);
    }

    void exportRefusals()
    {
        QTemporaryDir folder;
        auto model = quenwick::test::ActiveWhiteboardOnMap();
        quenwick::test::DrawWhiteboardRectangle(*model, 0.1, 0.1, 0.5, 0.5);
        model->captureCurrentBoard("Plan", quenwick::test::WhiteboardTestCapture());
        const QString choose = QStringLiteral("Choose a valid drawing and local image file.");
        // With a single board, -1 and 1 are the nearest indices outside the range.
        QVERIFY(!model->exportBoardContentImage(-1, QUrl::fromLocalFile(folder.filePath("a.png"))));
        QCOMPARE(model->operationMessage(), choose);
        QVERIFY(!model->exportBoardContentImage(1, QUrl::fromLocalFile(folder.filePath("a.png"))));
        QVERIFY(!model->exportBoardContentImage(0, QUrl(QStringLiteral("https://example.invalid/a.png"))));
        QCOMPARE(model->operationMessage(), choose);
        // Index and URL are both acceptable here, so the failure comes from writing: the missing
        // folder is not created, and the message differs from the one for a bad choice.
        QVERIFY(!model->exportBoardContentImage(0, QUrl::fromLocalFile(folder.filePath("missing/a.png"))));
        QCOMPARE(model->operationMessage(), QStringLiteral("The transparent drawing image could not be saved."));
        QCOMPARE(model->imageExportPath(QUrl(QStringLiteral("https://example.invalid/a.png"))), QString());
    }

    void savesTheBackgroundImage()
    {
        QTemporaryDir folder;
        WhiteboardModel model;
        const QString path = folder.filePath("background.png");
        // Three inputs are refused before the good one: a variant without a value, one holding a
        // null image, and a target that is not a local file. No map or board is needed for this
        // call.
        QVERIFY(!model.saveBoardBackgroundImage(QVariant(), QUrl::fromLocalFile(path)));
        QVERIFY(!model.saveBoardBackgroundImage(QVariant::fromValue(QImage()), QUrl::fromLocalFile(path)));
        QImage grabbed(30, 20, QImage::Format_RGB32);
        grabbed.fill(QColor(10, 20, 30));
        QVERIFY(!model.saveBoardBackgroundImage(grabbed, QUrl(QStringLiteral("https://example.invalid/b.png"))));
        QVERIFY(model.saveBoardBackgroundImage(grabbed, QUrl::fromLocalFile(path)));
        QCOMPARE(QImage(path).pixel(3, 3), QColor(10, 20, 30).rgb());
        // Saving reports through its return value alone and sets no message; the wording for an
        // export's outcome comes from finishBoardImageExport().
        QCOMPARE(model.operationMessage(), QString());
    }

    void failedSaveKeepsTheTarget()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("kept.png");
        QImage first(4, 4, QImage::Format_RGB32);
        first.fill(Qt::red);
        // Writes the red image that must survive. The two calls after it fail, one for a null
        // image and one for an empty path, and the file must still hold red.
        QVERIFY(quenwick::viewer::SaveWhiteboardPng(first, path));
        QVERIFY(!quenwick::viewer::SaveWhiteboardPng(QImage(), path));
        QVERIFY(!quenwick::viewer::SaveWhiteboardPng(first, QString()));
        QCOMPARE(QImage(path).pixel(0, 0), QColor(Qt::red).rgb());
    }

    void finishMessages_data()
    {
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("fullBackground");
        QTest::addColumn<QString>("message");
        // The second flag selects the wording and the first selects success or failure, so the
        // rows cover all four combinations.
        QTest::newRow("background saved") << true << true << "Drawing image with background exported.";
        QTest::newRow("transparent saved") << true << false << "Transparent drawing image exported.";
        QTest::newRow("background failed") << false << true << "The drawing image with background could not be saved.";
        QTest::newRow("transparent failed") << false << false << "The transparent drawing image could not be saved.";
    }

    void finishMessages()
    {
        QFETCH(bool, success);
        QFETCH(bool, fullBackground);
        QFETCH(QString, message);
        WhiteboardModel model;
        // Called on a fresh model without boards: the message depends on the two flags alone.
        model.finishBoardImageExport(success, fullBackground);
        QCOMPARE(model.operationMessage(), message);
    }
};

QUENWICK_WHITEBOARD_TEST_MAIN(WhiteboardCanvasTest)
#include "WhiteboardCanvasTest.moc"

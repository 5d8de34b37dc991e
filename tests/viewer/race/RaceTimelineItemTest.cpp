// The timeline item painted into an image, and its seeks, drags and zoom.
#include "harness/AppTestCase.h"

#include "RunFixtures.h"
#include "viewer/controller/RaceViewerController.h"
#include "viewer/timeline/RaceTimelineItem.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickView>
#include <QtQuick/QSGRendererInterface>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cmath>
#include <memory>

namespace race_timeline_item_test {

using namespace quenwick::viewer;
using quenwick::test::StraightRun;

// The item's input handlers, reachable without a window.
class TimelineUnderTest : public RaceTimelineItem {
public:
    using RaceTimelineItem::mouseMoveEvent;
    using RaceTimelineItem::mousePressEvent;
    using RaceTimelineItem::mouseReleaseEvent;
    using RaceTimelineItem::wheelEvent;
};

// The pixel positions in these tests follow from this size: the playhead lies at y = 200, and the
// input band starts at x = 260 / 2 - 24 = 106 and is 48 pixels wide.
constexpr int Width = 260;
constexpr int Height = 400;

// Paints the item straight into an image, without a window or scene graph. The magenta fill makes
// a pixel the item left unpainted differ from the colours the tests expect.
QImage Painted(RaceTimelineItem& item, const char* screenshotName)
{
    QImage image(Width, Height, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    item.paint(&painter);
    // The painter has to let go of the image before it is saved or returned.
    painter.end();
    // Set QUENWICK_SCREENSHOT_DIR to look at what the user sees.
    const QByteArray folder = qgetenv("QUENWICK_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        image.save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(screenshotName)));
    }
    return image;
}

// Counts exact matches, so blended edge pixels of text or lines are left out. The area must lie
// within the image; the loops include bottom() and right() because QRect defines them as the last
// row and column inside.
int CountColor(const QImage& image, const QRect& area, QRgb color)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += image.pixel(x, y) == color ? 1 : 0;
        }
    }
    return count;
}

// The x position is fixed at 100, since the drags in these tests are vertical. The pressed button
// also appears among the held buttons, as Qt reports it for a press.
void Press(TimelineUnderTest& item, Qt::MouseButton button, double y)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(100, y), QPointF(100, y), button, button, Qt::NoModifier);
    item.mousePressEvent(&event);
}

// A move has no button that caused it, so the held one is passed in the button state, which is
// where a handler has to look for it.
void Move(TimelineUnderTest& item, Qt::MouseButton button, double y)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(100, y), QPointF(100, y), Qt::NoButton, button, Qt::NoModifier);
    item.mouseMoveEvent(&event);
}

// On release the button is named as the cause but is no longer among the held ones.
void Release(TimelineUnderTest& item, Qt::MouseButton button, double y)
{
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(100, y), QPointF(100, y), button, Qt::NoButton,
                      Qt::NoModifier);
    item.mouseReleaseEvent(&event);
}

// Sends one wheel step and tells whether the item took it. An angle of 120 is one notch of a usual
// wheel.
bool Wheel(TimelineUnderTest& item, int angle, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent event(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    // Qt events start out accepted, so without this the result would be true even for a handler
    // that did nothing.
    event.ignore();
    item.wheelEvent(&event);
    return event.isAccepted();
}

// A loaded viewer whose selected run steers from full left to full right
// over 101 ticks, gas every other tick, brake every third.
std::unique_ptr<RaceViewerController> ViewerWithRun()
{
    auto viewer = std::make_unique<quenwick::test::ViewerUnderTest>();
    viewer->applyLoadedMap({QStringLiteral("/packs"), QStringLiteral("/map"), PhysicsBackend::Reference, {}, {},
                            nullptr, nullptr});
    // 101 ticks of 10 ms run from tick 0 to tick 100, so the run ends at 1000 ms and its steering
    // is zero at tick 50.
    viewer->addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), StraightRun(101), {}, true, {});
    return viewer;
}

class RaceTimelineItemTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void scaleIsClamped()
    {
        RaceTimelineItem item;
        QSignalSpy changed(&item, &RaceTimelineItem::pixelsPerTickChanged);
        item.setPixelsPerTick(0.5);
        QCOMPARE(item.pixelsPerTick(), 1.0);
        item.setPixelsPerTick(20);
        QCOMPARE(item.pixelsPerTick(), 12.0);
        item.setPixelsPerTick(12);
        // Two signals for three calls: 0.5 becomes 1 and 20 becomes 12, while the last call finds
        // 12 already set and reports nothing.
        QCOMPARE(changed.count(), 2);
    }

    void emptyStateShowsAHint()
    {
        RaceTimelineItem item;
        item.setSize({Width, Height});
        quenwick::test::ViewerUnderTest viewer;
        item.setViewer(&viewer);
        const QImage image = Painted(item, "timeline-empty.png");
        const QRgb background = qRgb(0xf4, 0xf5, 0xf2);
        QCOMPARE(image.pixel(0, 0), background);
        QCOMPARE(image.pixel(Width - 1, Height - 1), background);
        // The hint's text, and no ruler or playhead.
        QVERIFY(CountColor(image, QRect(0, Height / 2 - 20, Width, 40), background) < Width * 40);
        // The light playhead colour, then the light ruler fill; neither may occur anywhere without
        // a run.
        QCOMPARE(CountColor(image, image.rect(), qRgb(0x9a, 0x5b, 0x28)), 0);
        QCOMPARE(CountColor(image, image.rect(), qRgb(0xee, 0xf2, 0xed)), 0);
    }

    void runInputsAroundThePlayhead()
    {
        const auto viewer = ViewerWithRun();
        RaceTimelineItem item;
        item.setSize({Width, Height});
        item.setViewer(viewer.get());
        item.setDarkMode(true);
        // Time 0 puts tick 0 at the playhead, with later ticks below it, so the rows above belong
        // to no tick.
        viewer->setTimeMs(0);
        const QImage start = Painted(item, "timeline-start.png");
        const int playhead = Height / 2;
        const QRgb playheadColor = qRgb(0xf3, 0xc8, 0x5b);
        QCOMPARE(start.pixel(10, playhead), playheadColor);
        // Nothing above tick 0: the band shows its own fill there.
        const int bandLeft = Width / 2 - 24;
        QCOMPARE(start.pixel(bandLeft + 20, playhead - 20), qRgb(0x17, 0x1d, 0x1a));
        // Tick 0 has gas and brake, steers full left: a bar as long as fits.
        QCOMPARE(start.pixel(bandLeft + 20, playhead + 1), qRgb(0x3d, 0xbd, 0x73));
        QCOMPARE(start.pixel(bandLeft + 5, playhead + 1), qRgb(0xdf, 0x55, 0x55));
        QCOMPARE(start.pixel(bandLeft + 40, playhead + 1), qRgb(0xdf, 0x55, 0x55));
        const QRgb steer = qRgb(0x4f, 0x9d, 0xdd);
        // The longest bar that fits on both sides of the band: min(260 - 154 - 10, 106 - 54) =
        // min(96, 52) = 52 pixels. Using the smaller side keeps equal steering to the left and
        // right equally long.
        const int limit = std::min(Width - (bandLeft + 48) - 10, bandLeft - 54);
        QCOMPARE(CountColor(start, QRect(0, playhead + 1, Width, 1), steer), limit);
        // The ruler column and its first label.
        QCOMPARE(start.pixel(5, 5), qRgb(0x0c, 0x10, 0x0e));

        // Half way the steering is zero; tick 75 steers half right.
        viewer->setTimeMs(750);
        const QImage later = Painted(item, "timeline-later.png");
        // Steering at tick 75 is -1 + 2 * 75 / 100 = 0.5, so the bar is half of 52, or 26 pixels.
        QCOMPARE(CountColor(later, QRect(0, playhead + 1, Width, 1), steer), limit / 2);
        // Steering right draws to the right of the band, which ends at x = 154; left of the band
        // the dark background must show.
        QCOMPARE(later.pixel(bandLeft + 48 + 1, playhead + 1), steer);
        QCOMPARE(later.pixel(bandLeft - 2, playhead + 1), qRgb(0x10, 0x14, 0x12));
    }

    void dragSeeksAndIsThrottled()
    {
        const auto viewer = ViewerWithRun();
        TimelineUnderTest item;
        item.setSize({Width, Height});
        item.setViewer(viewer.get());
        viewer->setTimeMs(500);
        // Starts the drag at tick 50. Later moves are measured from this press and not from the
        // move before, so y = 140 means 60 pixels, 20 ticks and 700 ms.
        Press(item, Qt::LeftButton, 200);
        // Dragging up by 30 px at 3 px a tick moves 10 ticks later.
        QElapsedTimer sinceFirstSeek;
        // Started before the first move, so the measured time is at least as long as the gap
        // between the two seeks. Below 16 ms the second one must therefore still be held back.
        sinceFirstSeek.start();
        Move(item, Qt::LeftButton, 170);
        QCOMPARE(viewer->timeMs(), 600);
        Move(item, Qt::LeftButton, 140);
        // Held back when it came within 16 ms of the first (a busy machine may
        // take longer between the two moves).
        if (sinceFirstSeek.elapsed() < 16) {
            QCOMPARE(viewer->timeMs(), 600);
        }
        // Runs the event loop until the held seek has been sent; no further mouse event is needed
        // for it.
        QTRY_COMPARE(viewer->timeMs(), 700);
        // Past the run's end stops at its last frame; releasing sends the
        // held seek at once.
        Move(item, Qt::LeftButton, 0);
        Move(item, Qt::LeftButton, -3000);
        Release(item, Qt::LeftButton, -3000);
        // Compared without running the event loop, so the release itself must have sent the last
        // seek. The drag asks for more than 1000 ticks and is held at tick 100, the last frame.
        QCOMPARE(viewer->timeMs(), 1000);
        // A new press takes tick 100 as its start. Dragging down goes back in time, and 9000
        // pixels at 3 a tick would be 3000 ticks, so the seek stops at 0.
        Press(item, Qt::LeftButton, 0);
        Move(item, Qt::LeftButton, 9000);
        Release(item, Qt::LeftButton, 9000);
        QCOMPARE(viewer->timeMs(), 0);
    }

    void rightDragAndWheelZoom()
    {
        const auto viewer = ViewerWithRun();
        TimelineUnderTest item;
        item.setSize({Width, Height});
        item.setViewer(viewer.get());
        Press(item, Qt::RightButton, 200);
        Move(item, Qt::RightButton, 80);
        // The scale grows exponentially with the drag: 120 pixels up multiply it by e, so 3
        // becomes about 8.15, inside the range of 1 to 12.
        QCOMPARE(item.pixelsPerTick(), std::clamp(3.0 * std::exp(1.0), 1.0, 12.0));
        Release(item, Qt::RightButton, 80);
        const double scale = item.pixelsPerTick();
        QVERIFY(Wheel(item, -120, Qt::ControlModifier));
        // One notch towards the user with Ctrl divides the scale by 1.15, from about 8.15 to about
        // 7.09.
        QCOMPARE(item.pixelsPerTick(), scale * std::pow(1.15, -1.0));
        // Without Ctrl a notch towards the user moves ten ticks later.
        viewer->setTimeMs(300);
        // Starting at tick 30, one notch leads to tick 40; the two notches away from the user that
        // follow go back 20 ticks.
        QVERIFY(Wheel(item, -120, Qt::NoModifier));
        QCOMPARE(viewer->currentTick(), 40);
        QVERIFY(Wheel(item, 240, Qt::NoModifier));
        QCOMPARE(viewer->currentTick(), 20);
    }

    void zoomedInRulerMarksEveryTick()
    {
        const auto viewer = ViewerWithRun();
        RaceTimelineItem item;
        item.setSize({Width, Height});
        item.setViewer(viewer.get());
        // At the largest scale, ticks are 12 pixels apart, far enough for a mark on each.
        item.setPixelsPerTick(12);
        viewer->setTimeMs(500);
        const QImage image = Painted(item, "timeline-zoomed.png");
        // 7 px marks ending at the separator on every tick row near the playhead.
        int marked = 0;
        // These 59 rows hold at least four ticks at 12 pixels each. A pixel in the mark column
        // that differs from the ruler fill counts as marked.
        for (int y = Height / 2 + 1; y < Height / 2 + 60; ++y) {
            marked += image.pixel(45, y) != qRgb(0xee, 0xf2, 0xed) ? 1 : 0;
        }
        QVERIFY(marked >= 4);
    }

    // A label wider than its box is cut at the box's left edge.
    void rulerLabelsFitTheirBoxes()
    {
        const auto viewer = ViewerWithRun();
        RaceTimelineItem item;
        item.setSize({Width, Height});
        item.setViewer(viewer.get());
        // Puts tick 50 at the playhead, so ticks 0 and 100 are 50 * 3 = 150 pixels away, at y = 50
        // and y = 350.
        viewer->setTimeMs(500);
        const QImage image = Painted(item, "timeline-ruler-labels.png");
        const QRgb rulerFill = qRgb(0xee, 0xf2, 0xed);
        // Ticks 0 and 100 carry labels, 150 px above and below the playhead.
        for (const int y : {Height / 2 - 150, Height / 2 + 150}) {
            const QRect box(2, y - 8, 34, 16);
            // Fewer fill pixels than the box holds means that some text was drawn; without this, a
            // missing label would pass the edge check below.
            QVERIFY2(CountColor(image, box, rulerFill) < box.width() * box.height(), qPrintable(QString::number(y)));
            const QRect leftEdge(0, y - 8, 4, 16);
            // All 4 * 16 = 64 pixels at the ruler's left edge must keep the fill, so no part of a
            // label may reach them.
            QCOMPARE(CountColor(image, leftEdge, rulerFill), leftEdge.width() * leftEdge.height());
        }
    }

    void inputIsIgnoredWithoutARun()
    {
        quenwick::test::ViewerUnderTest viewer;
        TimelineUnderTest item;
        item.setViewer(&viewer);
        // The handler leaves the event ignored when there is no run, so Qt can pass the wheel on
        // to an item behind this one.
        QVERIFY(!Wheel(item, 120, Qt::NoModifier));
    }

    // As the window shows it: the QML type bound to a viewer, drawn by the
    // scene graph.
    void rendersInAWindowFromQml()
    {
        // Has to come before the window starts its scene graph, as the choice cannot be changed
        // afterwards. The software renderer needs no graphics hardware.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // Being static, the registration happens once even if this function runs again.
        static const int registered = qmlRegisterType<RaceTimelineItem>("Quenwick.Viewer", 1, 0, "RaceTimeline");
        Q_UNUSED(registered);
        const auto viewer = ViewerWithRun();
        // 600 ms is tick 60, which is even and so has gas for the colour check below.
        viewer->setTimeMs(600);
        QQuickView view;
        // Set before the document is loaded, because the binding to testViewer is evaluated while
        // loading. The viewer is declared before the view, so it is destroyed after it.
        view.rootContext()->setContextProperty(QStringLiteral("testViewer"), viewer.get());
        // Makes the root item follow the view's size, so the pixel positions match those of the
        // painted images.
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(Width, Height);
        const QByteArray document = "import QtQuick\n"
                                    "import Quenwick.Viewer\n"
                                    "Item {\n"
                                    "    RaceTimeline {\n"
                                    "        objectName: \"timeline\"\n"
                                    "        anchors.fill: parent\n"
                                    "        viewer: testViewer\n"
                                    "        pixelsPerTick: 3\n"
                                    "        darkMode: true\n"
                                    "    }\n"
                                    "}\n";
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile file(folder.filePath(QStringLiteral("RaceTimelineWindow.qml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(document);
        // Closing writes out buffered data, which must be on disk before the view reads the file.
        file.close();
        view.setSource(QUrl::fromLocalFile(file.fileName()));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* timeline = view.rootObject()->findChild<RaceTimelineItem*>(QStringLiteral("timeline"));
        QVERIFY(timeline);
        QCOMPARE(timeline->viewer(), viewer.get());
        QImage image;
        // Each retry grabs a new image, as the first frames may not show the item yet. The comma
        // expression stores the image for the checks below, and its own parentheses keep the comma
        // from splitting the macro's arguments.
        QTRY_VERIFY((image = view.grabWindow(), image.pixel(10, Height / 2) == qRgb(0xf3, 0xc8, 0x5b)));
        const QByteArray screenshots = qgetenv("QUENWICK_SCREENSHOT_DIR");
        if (!screenshots.isEmpty()) {
            image.save(QDir(QString::fromLocal8Bit(screenshots)).filePath(QStringLiteral("timeline-window.png")));
        }
        // Gas at the playhead's tick (60), the ruler to the left.
        QCOMPARE(image.pixel(Width / 2 - 24 + 20, Height / 2 + 1), qRgb(0x3d, 0xbd, 0x73));
        QCOMPARE(image.pixel(5, 5), qRgb(0x0c, 0x10, 0x0e));
    }

    void aDestroyedViewerLeavesTheEmptyState()
    {
        auto viewer = ViewerWithRun();
        RaceTimelineItem item;
        item.setSize({Width, Height});
        item.setViewer(viewer.get());
        // Attached after setViewer(), so the one signal counted below comes from the viewer's
        // destruction.
        QSignalSpy changed(&item, &RaceTimelineItem::viewerChanged);
        // Destroys the viewer while the item still refers to it. The item has to notice this
        // itself and clear its pointer, or the next paint would read a dead object.
        viewer.reset();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(item.viewer(), nullptr);
        const QImage image = Painted(item, "timeline-no-viewer.png");
        QCOMPARE(CountColor(image, image.rect(), qRgb(0x9a, 0x5b, 0x28)), 0);
    }
};

QUENWICK_APP_TEST(RaceTimelineItemTest)

}  // namespace race_timeline_item_test

#include "RaceTimelineItemTest.moc"

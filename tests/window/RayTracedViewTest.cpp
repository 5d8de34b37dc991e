// The ray-traced view in the window over the synthetic installed game: the
// traced map as a user sees it, the layers over it, the whiteboard hosted in
// the viewport, and the flat sky colour on a device without compute shaders.

#include "MainWindowFixture.h"
#include "harness/AppSearchGame.h"
#include "harness/AppTestCase.h"

#include "app/targets/cuboid/CuboidTargetModel.h"
#include "viewer/loading/RaceViewerSceneLoadResult.h"
#include "viewer/raytracing/GpuRayTracingView.h"

#include <QtGui/QImage>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cstdlib>

namespace ray_traced_view_test {

using namespace quenwick;
using namespace quenwick::test;

// The longest wait, two minutes, for the map load and for the first listed run. Each wait ends as
// soon as its condition holds, so only a failing run spends the whole time.
constexpr int kLoadTimeoutMs = 120000;
// The view's colour while it traces nothing, as an 8-bit window pixel.
const QColor kInactiveColor = QColor::fromRgbF(0.35f, 0.62f, 0.82f);

// A name that finds no item counts as not visible, so the negated checks accept an absent item as
// well as a hidden one. isVisible also needs every parent item to be shown.
bool visible(const MainWindowFixture& window, const char* objectName)
{
    const QQuickItem* item = window.item(objectName);
    return item != nullptr && item->isVisible();
}

// Loads the map the way a user does: both paths are set first, because the button press starts the
// load from them. Returns false when the click fails or the load outlasts the limit.
bool loadSyntheticMap(MainWindowFixture& window)
{
    const AppSearchGame& game = AppSearchGame::get();
    window.controller().setPacksDirectory(game.packsDirectory());
    window.controller().setReplayPath(game.replayPath());
    if (!window.click("loadMapButton")) {
        return false;
    }
    // The event loop keeps running during this wait, so the load can progress and its results can
    // be delivered.
    return QTest::qWaitFor([&] { return window.viewer().loaded() && !window.viewer().loading(); }, kLoadTimeoutMs);
}

// The orbit camera looks down at the car on the road; the synthetic car's
// race cameras look along its path, which the trajectory covers.
bool orbitTheCar(MainWindowFixture& window)
{
    // The result tells only that the call could be made; where the camera ends up is judged by the
    // pictures.
    return QMetaObject::invokeMethod(window.item("raceViewport"), "enableOrbitalCamera");
}

// The sum of the red, green and blue differences, from 0 for equal colours to 765 for black
// against white; alpha is ignored. A pixel of 91, 157, 210 against the inactive 89, 158, 209 gives
// 2 + 1 + 1 = 4, inside the limit of 6 used below.
int colourDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The window's pixel at a point given in fractions of the item's size.
QColor pixelAt(const QImage& picture, const QQuickItem* item, double fx, double fy)
{
    // The item may sit anywhere in the window, so the point is taken from its own coordinates to
    // the scene's before the picture is read.
    const QPointF point = item->mapToScene(QPointF(item->width() * fx, item->height() * fy));
    // Scene points are in logical units, the grabbed picture in device pixels. At a ratio of 2 the
    // point 100, 50 is read from pixel 200, 100.
    const qreal ratio = picture.devicePixelRatio();
    return picture.pixelColor(static_cast<int>(point.x() * ratio), static_cast<int>(point.y() * ratio));
}

QImage settledPicture(MainWindowFixture& window)
{
    // A few frames, so the scene upload and the first trace are on screen.
    for (int frame = 0; frame < 3; ++frame) {
        // An idle window draws no new frame by itself, so each round asks for one and then lets
        // the event loop run to draw it.
        window.window()->update();
        QTest::qWait(50);
    }
    return window.window()->grabWindow();
}

// Each function takes its window from fresh() and then sets up the map, mode or camera it needs,
// so none relies on what another one did.
class RayTracedViewTest : public AppTestCase {
    Q_OBJECT

private slots:
    void theTracedMapShowsRoadAgainstSky()
    {
        // The order matters here: map, then a run, then the camera on the car, and only then the
        // render mode, so that the picture shows the traced scene from a known side.
        MainWindowFixture& window = MainWindowFixture::fresh();
        QVERIFY(loadSyntheticMap(window));
        // A loaded map does not by itself mean a listed run, so the run gets its own wait before
        // the camera turns to the car.
        QTRY_VERIFY_WITH_TIMEOUT(window.viewer().runCount() > 0, kLoadTimeoutMs);
        QVERIFY(orbitTheCar(window));
        QQuickItem* view = window.item("gpuRayTracingView");
        QVERIFY(view != nullptr);
        // The view has to start hidden and inactive, or the checks after the switch would prove
        // nothing about the switch.
        QVERIFY(!view->isVisible());
        QVERIFY(view->property("active").toBool() == false);

        // Chosen as a user does, in the header's render modes.
        QQuickItem* selector = window.item("renderModeSelector");
        // Starts at an invalid index, so the check below fails unless the selector really knows
        // the mode.
        int index = -1;
        QVERIFY(QMetaObject::invokeMethod(selector, "indexOfValue", Q_RETURN_ARG(int, index),
                                          Q_ARG(QVariant, QStringLiteral("textured-rt"))));
        QVERIFY(index >= 0);
        selector->setProperty("currentIndex", index);
        // Setting the index from code is not a user's choice, so the activated signal is sent by
        // hand with the same index. The next check sees its effect on the window's renderMode.
        QVERIFY(QMetaObject::invokeMethod(selector, "activated", Q_ARG(int, index)));
        QCOMPARE(window.window()->property("renderMode").toString(), QStringLiteral("textured-rt"));
        QVERIFY(view->isVisible());
        QVERIFY(view->property("active").toBool());
        QVERIFY(!visible(window, "rasterMapView"));
        const QImage picture = settledPicture(window);
        QVERIFY(window.saveScreenshot(QStringLiteral("viewport-ray-traced.png")));
        // Read only after the settled picture, because the status reports on tracing and frames
        // must have been drawn by then.
        QCOMPARE(view->property("status").toString(), viewer::GpuRayTracingView::tracingStatus());

        // The orbit camera looks down at the car on the road: below the car
        // lies road, the upper left corner under the header shows the sky.
        const QColor road = pixelAt(picture, view, 0.5, 0.75);
        const QColor sky = pixelAt(picture, view, 0.08, 0.14);
        QVERIFY2(colourDistance(road, sky) > 90, qPrintable(road.name() + QStringLiteral(" vs ") + sky.name()));
        // Rules out a view that shows nothing but its inactive colour, at least at the road's
        // point.
        QVERIFY2(colourDistance(road, kInactiveColor) > 90, qPrintable(road.name()));
        // Upright: the road below is darker than the sky above.
        QVERIFY2(road.lightness() + 40 < sky.lightness(), qPrintable(road.name() + QStringLiteral(" vs ") + sky.name()));
        // A tone-mapped asphalt is grey, not the sky's blue.
        QVERIFY2(road.blue() - road.red() < 40, qPrintable(road.name()));
    }

    void withoutAMapTheViewShowsItsSkyColourUntilOneLoads()
    {
        MainWindowFixture& window = MainWindowFixture::fresh();
        // Sets the mode on the window directly, before any map is loaded; the way through the
        // header's selector is covered by the test above.
        QVERIFY(window.window()->setProperty("renderMode", QStringLiteral("textured-rt")));
        QQuickItem* view = window.item("gpuRayTracingView");
        QVERIFY(view->isVisible());
        // The mode alone makes the view visible, but it becomes active only once there is a map to
        // trace.
        QVERIFY(!view->property("active").toBool());
        const QImage before = settledPicture(window);
        // The small tolerance leaves room for rounding on the way to 8-bit window pixels.
        QVERIFY(colourDistance(pixelAt(before, view, 0.1, 0.8), kInactiveColor) <= 6);

        QVERIFY(loadSyntheticMap(window));
        // The mode was chosen before the load and is not set again: the map's arrival alone has to
        // activate the view.
        QTRY_VERIFY(view->property("active").toBool());
    }

    void aMapWithoutTrianglesIsReportedOnceAndShowsTheSkyColour()
    {
        MainWindowFixture& window = MainWindowFixture::fresh();
        // The result is filled by hand and given straight to the viewer, so nothing is read from
        // these paths.
        viewer::RaceViewerSceneLoadResult result;
        result.packsDirectory = QStringLiteral("/game/Packs");
        result.replayPath = QStringLiteral("/game/Empty.Replay.Gbx");
        result.mapKey = QStringLiteral("collision-sha256:empty");
        result.mapName = QStringLiteral("Empty");
        // Empty input still yields a scene object, one with zero triangles. That differs from
        // having no scene at all, and the view below becomes active because of it.
        result.rayTracingScene = viewer::buildRayTracingSceneData({});
        // The result is moved into the viewer here and must not be read afterwards; the checks go
        // through the viewer instead.
        window.viewer().finishMapLoad(0, std::move(result));
        QVERIFY(window.viewer().loaded());
        QCOMPARE(window.viewer().rayTracingScene()->triangleCount, 0u);

        // Any second warning would fail the test.
        QTest::ignoreMessage(QtWarningMsg, "GPU ray tracing has no traceable scene");
        // The expected message is registered before this switch, since the switch is what brings
        // the empty scene to the view. QTest also fails the function if the expected message never
        // comes.
        QVERIFY(window.window()->setProperty("renderMode", QStringLiteral("textured-rt")));
        QQuickItem* view = window.item("gpuRayTracingView");
        QVERIFY(view->property("active").toBool());
        const QImage picture = settledPicture(window);
        const QColor pixel = pixelAt(picture, view, 0.5, 0.75);
        QVERIFY2(colourDistance(pixel, kInactiveColor) <= 6, qPrintable(pixel.name()));
    }

    void theOverlayShowsTargetsInFrontOfTheMapOnlyWhenAsked()
    {
        MainWindowFixture& window = MainWindowFixture::fresh();
        app::SearchController& controller = window.controller();
        // Every target list keeps at least one target.
        QVERIFY(controller.cuboidTargets()->count() > 0);
        QVERIFY(!visible(window, "rayTracingTrajectoryOverlay"));
        controller.setDrawTargetsThroughBlocks(true);
        QVERIFY(visible(window, "rayTracingTrajectoryOverlay"));
        controller.setDrawTargetsThroughBlocks(false);
        QVERIFY(!visible(window, "rayTracingTrajectoryOverlay"));
        // The setting is off again at this point, so the overlay can only be visible because of
        // the render mode.
        QVERIFY(window.window()->setProperty("renderMode", QStringLiteral("textured-rt")));
        QVERIFY(visible(window, "rayTracingTrajectoryOverlay"));
    }

    void theOverlayCameraIsATwinOfTheRasterCamera()
    {
        MainWindowFixture& window = MainWindowFixture::fresh();
        QVERIFY(window.window()->setProperty("renderMode", QStringLiteral("textured-rt")));
        QQuickItem* viewport = window.item("raceViewport");
        // Moves the camera to a chosen box first, so the comparisons below do not merely match two
        // untouched defaults.
        QVERIFY(QMetaObject::invokeMethod(viewport, "focusCuboid", Q_ARG(QVariant, QVector3D(4, 1, -3)),
                                          Q_ARG(QVariant, QVector3D(2, 2, 2))));
        // The cameras are scene objects and not Qt Quick items, so they are looked up by object
        // name under the window.
        QObject* raster = window.window()->findChild<QObject*>(QStringLiteral("viewCamera"));
        QObject* twin = window.window()->findChild<QObject*>(QStringLiteral("rayTracingOverlayCamera"));
        QVERIFY(raster != nullptr && twin != nullptr);
        for (const char* name : {"scenePosition", "fieldOfView", "clipNear", "clipFar"}) {
            QCOMPARE(twin->property(name), raster->property(name));
        }
        const QVector3D position = raster->property("scenePosition").value<QVector3D>();
        // The camera must stand away from the point it looks at, otherwise position and target
        // could not be told apart below.
        QVERIFY(position.distanceToPoint(QVector3D(4, 1, -3)) > 1.0f);
        QQuickItem* view = window.item("gpuRayTracingView");
        // The tracer gets its camera as a position and a target, and both must agree with the
        // raster camera's orbit.
        QCOMPARE(view->property("cameraPosition").value<QVector3D>(), position);
        QCOMPARE(view->property("cameraTarget").value<QVector3D>(), QVector3D(4, 1, -3));
    }

    void everyTargetFocusRequestFocusesLikeACuboid()
    {
        MainWindowFixture& window = MainWindowFixture::fresh();
        QQuickItem* viewport = window.item("raceViewport");
        const QVector3D centre(5, 2, -7);
        const QVector3D size(4, 2, 6);
        emit window.controller().cuboidFocusRequested(centre, size);
        QVERIFY(viewport->property("cuboidFocused").toBool());
        // The cuboid request sets the reference distance; the other two kinds send the same centre
        // and size and must arrive at exactly this value.
        const double cuboidDistance = viewport->property("orbitDistance").toDouble();
        for (const int kind : {0, 1}) {
            // Clears the focus before each request, so a focus left by the previous one cannot
            // satisfy the checks.
            QVERIFY(QMetaObject::invokeMethod(viewport, "resetCameraFocus"));
            QVERIFY(!viewport->property("cuboidFocused").toBool());
            if (kind == 0) {
                emit window.controller().customVolumeFocusRequested(centre, size);
            } else {
                emit window.controller().poseTargetFocusRequested(centre, size);
            }
            QVERIFY(viewport->property("cuboidFocused").toBool());
            QCOMPARE(viewport->property("cuboidFocusCenter").value<QVector3D>(), centre);
            QCOMPARE(viewport->property("orbitDistance").toDouble(), cuboidDistance);
        }
    }

    void aDrawingMadeInTheOverlayLandsOnItsBoard()
    {
        MainWindowFixture& window = MainWindowFixture::fresh();
        QVERIFY(loadSyntheticMap(window));
        viewer::WhiteboardModel* whiteboard = window.viewer().whiteboard();
        QVERIFY(visible(window, "whiteboardOverlay"));
        // The mode button acts on a user's toggle only.
        whiteboard->setActive(true);
        whiteboard->setTool(QStringLiteral("rectangle"));

        QQuickItem* input = window.item("whiteboardDrawingInput");
        QVERIFY(input != nullptr && input->isEnabled());
        // Start and end are fractions of the input item, so the drag fits any window size. An
        // input of 1000 by 500 gives 300, 200 to 600, 350, measured from its corner.
        const QPoint from = input->mapToScene(QPointF(input->width() * 0.3, input->height() * 0.4)).toPoint();
        const QPoint to = input->mapToScene(QPointF(input->width() * 0.6, input->height() * 0.7)).toPoint();
        QTest::mousePress(window.window(), Qt::LeftButton, Qt::NoModifier, from);
        // A move halfway gives the drawing an update between press and release, as a real drag
        // does.
        QTest::mouseMove(window.window(), (from + to) / 2);
        QTest::mouseMove(window.window(), to);
        QTest::mouseRelease(window.window(), Qt::LeftButton, Qt::NoModifier, to);
        QCOMPARE(whiteboard->count(), 1);

        // Attached after the drawing is finished, so it counts only the changes that placing the
        // board causes.
        QSignalSpy boards(whiteboard, &viewer::WhiteboardModel::boardsChanged);
        QVERIFY(window.click("whiteboardPlaceButton"));
        QCOMPARE(whiteboard->boardCount(), 1);
        QVERIFY(boards.count() >= 1);
        const QVariantMap board = whiteboard->boards().first().toMap();
        QVERIFY(board.value(QStringLiteral("isCurrentMap")).toBool());
        const QVariantList items = board.value(QStringLiteral("items")).toList();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().toMap().value(QStringLiteral("type")).toString(), QStringLiteral("rectangle"));
        // The board keeps the camera it was drawn from: the viewport's orbit.
        QQuickItem* viewport = window.item("raceViewport");
        // The expected angles and distance are read from the viewport now, which works because the
        // drawing drag has left the camera alone since the placing.
        QCOMPARE(board.value(QStringLiteral("yaw")).toDouble(), viewport->property("orbitYaw").toDouble());
        QCOMPARE(board.value(QStringLiteral("distance")).toDouble(), viewport->property("orbitDistance").toDouble());

        // Leaving drawing mode shows the placed drawing as a plane in the scene.
        whiteboard->setActive(false);
        QTRY_VERIFY(visible(window, "whiteboardPlaneView"));
        QVERIFY(window.saveScreenshot(QStringLiteral("viewport-whiteboard-board.png")));
    }

    void aPlacedBoardsViewComesBackAndLeavesWithTheBoard()
    {
        MainWindowFixture& window = MainWindowFixture::fresh();
        QVERIFY(loadSyntheticMap(window));
        viewer::WhiteboardModel* whiteboard = window.viewer().whiteboard();
        whiteboard->setActive(true);
        whiteboard->setTool(QStringLiteral("rectangle"));
        // The item is drawn through the model without a pointer, in the order begin, update,
        // finish; each step reports whether it was accepted.
        QVERIFY(whiteboard->beginItem(0.2, 0.2));
        QVERIFY(whiteboard->updateItem(0.5, 0.5));
        QVERIFY(whiteboard->finishItem());
        QQuickItem* viewport = window.item("raceViewport");
        QVariant capture;
        QVERIFY(QMetaObject::invokeMethod(viewport, "captureWhiteboardView", Q_RETURN_ARG(QVariant, capture)));
        // The return value is the new board's index, 0 for the first one, and later checks and the
        // removal use that index.
        QCOMPARE(whiteboard->captureCurrentBoard(QStringLiteral("Corner"), capture.toMap()), 0);
        QVERIFY(QMetaObject::invokeMethod(viewport, "restoreWhiteboardView",
                                          Q_ARG(QVariant, whiteboard->boards().first())));
        QCOMPARE(viewport->property("exactWhiteboardBoardIndex").toInt(), 0);

        // The target button brings the drawing's own view back.
        QVERIFY(QMetaObject::invokeMethod(viewport, "focusCurrentCar"));
        // The value -1 means that the view belongs to no board.
        QCOMPARE(viewport->property("exactWhiteboardBoardIndex").toInt(), -1);
        // Turns the camera away on purpose: if the yaw stayed as captured, the comparison after
        // the return would pass without any restoring.
        viewport->setProperty("orbitYaw", 120.0);
        QVERIFY(QMetaObject::invokeMethod(viewport, "focusLastObject"));
        QCOMPARE(viewport->property("exactWhiteboardBoardIndex").toInt(), 0);
        QCOMPARE(viewport->property("orbitYaw").toDouble(), capture.toMap().value(QStringLiteral("yaw")).toDouble());

        // The whiteboard's boardsChanged reaches the viewport's focus upkeep.
        QVERIFY(whiteboard->removeBoard(0));
        QCOMPARE(viewport->property("exactWhiteboardBoardIndex").toInt(), -1);
        QVERIFY(viewport->property("freeCamera").toBool());
        QVERIFY(!viewport->property("hasObjectFocus").toBool());
    }

    void theWhiteboardToolbarStopsShortOfTheCameraBar()
    {
        MainWindowFixture& window = MainWindowFixture::fresh();
        QVERIFY(loadSyntheticMap(window));
        QQuickItem* toolbar = window.item("cameraFocusToolbar");
        QQuickItem* overlay = window.item("whiteboardOverlay");
        QCOMPARE(overlay->property("toolbarMaximumWidth").toDouble(), std::max(198.0, toolbar->x() - 22.0));
        const double placed = toolbar->x();
        // One position on each side of the lower limit, which takes over below x = 220: 150 gives
        // 128 and is raised to 198, while 500 gives 478.
        for (const double x : {150.0, 500.0}) {
            toolbar->setX(x);
            QCOMPARE(overlay->property("toolbarMaximumWidth").toDouble(), std::max(198.0, x - 22.0));
        }
        // The window serves later functions too.
        toolbar->setX(placed);
    }
};

QUENWICK_APP_TEST(RayTracedViewTest)

// Run on a device without compute shaders (software GL held at 4.2).
class RayTracedViewWithoutComputeTest : public AppTestCase {
    Q_OBJECT

private slots:
    void theViewSaysWhyAndShowsItsSkyColour()
    {
        // The test means something only where the software driver is held at a lower OpenGL
        // version, so without that variable it is skipped.
        if (!qEnvironmentVariableIsSet("MESA_GL_VERSION_OVERRIDE")) {
            QSKIP("needs a graphics device without compute shaders");
        }
        MainWindowFixture& window = MainWindowFixture::fresh();
        QVERIFY(loadSyntheticMap(window));
        QTRY_VERIFY_WITH_TIMEOUT(window.viewer().runCount() > 0, kLoadTimeoutMs);
        QVERIFY(orbitTheCar(window));
        QVERIFY(window.window()->setProperty("renderMode", QStringLiteral("textured-rt")));
        QQuickItem* view = window.item("gpuRayTracingView");
        QVERIFY(view->property("active").toBool());
        // The view learns that it cannot trace only while drawing, so the status is polled instead
        // of read once.
        QTRY_COMPARE(view->property("status").toString(), viewer::GpuRayTracingView::unavailableStatus());
        QVERIFY(view->property("supported").toBool());
        const QImage picture = settledPicture(window);
        QVERIFY(window.saveScreenshot(QStringLiteral("viewport-ray-traced-without-compute.png")));
        // The first two points are those where the traced picture shows road and sky; here they
        // and a third on the right must all have the one flat colour.
        for (const auto& [fx, fy] : {std::pair{0.5, 0.75}, std::pair{0.08, 0.14}, std::pair{0.9, 0.6}}) {
            const QColor pixel = pixelAt(picture, view, fx, fy);
            QVERIFY2(colourDistance(pixel, kInactiveColor) <= 6, qPrintable(pixel.name()));
        }
    }
};

QUENWICK_APP_TEST(RayTracedViewWithoutComputeTest)

}  // namespace ray_traced_view_test

#include "RayTracedViewTest.moc"

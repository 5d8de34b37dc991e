// The target editors in the race viewport of the real window, on the
// synthetic installed game's map: pointer presses and drags on the handles
// reach the target models, a press on empty space turns the camera, and a
// running search refuses every edit.

#include "MainWindowFixture.h"
#include "harness/AppSearchGame.h"
#include "harness/AppTestCase.h"

#include <QtQuick3D/QQuick3DObject>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cmath>
#include <tuple>
#include <utility>

namespace target_editing_test {

using namespace quenwick;
using namespace quenwick::test;

constexpr int kLoadTimeoutMs = 120000;

// The window with the synthetic map loaded into the viewer and the camera
// orbiting a chosen point, and the pointer driven through the window.
class EditingWindow {
public:
    EditingWindow() : window_(MainWindowFixture::fresh())
    {
        const AppSearchGame& game = AppSearchGame::get();
        window_.controller().setPacksDirectory(game.packsDirectory());
        window_.controller().setReplayPath(game.replayPath());
        if (window_.click("loadMapButton") &&
            !QTest::qWaitFor([&] { return window_.viewer().loaded() && !window_.viewer().loading(); },
                             kLoadTimeoutMs)) {
            qWarning("the synthetic map did not load");
        }
        viewport_ = window_.item("raceViewport");
        view_ = window_.item("rasterMapView");
        overlay_ = window_.item("rayTracingTrajectoryOverlay");
    }

    bool ready() { return viewport_ && view_ && overlay_ && window_.viewer().loaded(); }
    MainWindowFixture& window() { return window_; }
    app::SearchController& controller() { return window_.controller(); }
    QQuickItem* viewport() const { return viewport_; }

    // The map's middle, a little above the ground.
    QVector3D mapPoint()
    {
        const QVector3D low = window_.viewer().sceneBoundsMin();
        const QVector3D high = window_.viewer().sceneBoundsMax();
        return QVector3D((low.x() + high.x()) / 2, low.y() + 2, (low.z() + high.z()) / 2);
    }

    // Orbits `center` from a fixed angle and distance, and waits for the frame.
    void orbit(QVector3D center, float distance)
    {
        QMetaObject::invokeMethod(viewport_, "focusCuboid", Q_ARG(QVariant, QVariant::fromValue(center)),
                                  Q_ARG(QVariant, QVariant::fromValue(QVector3D(1, 1, 1))));
        viewport_->setProperty("orbitYaw", 30.0);
        viewport_->setProperty("orbitPitch", -35.0);
        viewport_->setProperty("orbitDistance", static_cast<double>(distance));
        settle();
    }

    // Picks are made on what the renderer was last handed: wait for frames.
    void settle() const
    {
        for (int frame = 0; frame < 3; ++frame) {
            QSignalSpy swapped(window_.window(), &QQuickWindow::frameSwapped);
            window_.window()->update();
            swapped.wait(2000);
        }
    }

    // The shown scene node of that object name in the raster view, after
    // `skip` others, or null. Rows that are not active hide their handles.
    QObject* node(const QString& objectName, int skip = 0) const { return nodeIn(view_, objectName, skip); }

    // The same in the view over the ray-traced picture, which draws the
    // targets in front of the blocks.
    QObject* overlayNode(const QString& objectName) const { return nodeIn(overlay_, objectName, 0); }

    bool nodeVisible(const QString& objectName) const { return node(objectName) != nullptr; }

    // Where a world point appears, in the window's pixels.
    QPoint screenPoint(QVector3D world) const
    {
        QVector3D inView;
        QMetaObject::invokeMethod(view_, "mapFrom3DScene", Q_RETURN_ARG(QVector3D, inView),
                                  Q_ARG(QVector3D, world));
        return view_->mapToScene(QPointF(inView.x(), inView.y())).toPoint();
    }

    QPoint nodePoint(const QString& objectName, int skip = 0) const
    {
        QObject* found = node(objectName, skip);
        return found ? screenPoint(found->property("scenePosition").value<QVector3D>()) : QPoint();
    }

    // The point of the selected custom volume's plane under a window pixel.
    QVector3D planePoint(QPoint windowPoint) const
    {
        const QPointF local = viewport_->mapFromScene(windowPoint);
        QVariant point;
        QMetaObject::invokeMethod(viewport_, "customPlanePoint", Q_RETURN_ARG(QVariant, point),
                                  Q_ARG(QVariant, local.x()), Q_ARG(QVariant, local.y()));
        return point.value<QVector3D>();
    }

    void click(QPoint at) const
    {
        QTest::mousePress(window_.window(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(window_.window(), Qt::LeftButton, Qt::NoModifier, at);
        settle();
    }

    // A press, four moves to `to` and a release there.
    void drag(QPoint from, QPoint to) const
    {
        QTest::mousePress(window_.window(), Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(window_.window(), from + (to - from) * step / 4);
        }
        QTest::mouseRelease(window_.window(), Qt::LeftButton, Qt::NoModifier, to);
        settle();
    }

    QVariant viewportProperty(const char* name) const { return viewport_->property(name); }

private:
    static QObject* nodeIn(QQuickItem* view, const QString& objectName, int skip)
    {
        if (!view->isVisible()) {
            return nullptr;
        }
        auto* scene = qvariant_cast<QQuick3DObject*>(view->property("scene"));
        return scene ? find(scene, objectName, skip) : nullptr;
    }

    static QObject* find(QQuick3DObject* node, const QString& objectName, int& skip)
    {
        if (!node->property("visible").toBool()) {
            return nullptr;
        }
        if (node->objectName() == objectName && skip-- == 0) {
            return node;
        }
        for (QQuick3DObject* child : node->childItems()) {
            if (QObject* found = find(child, objectName, skip)) {
                return found;
            }
        }
        return nullptr;
    }

    MainWindowFixture& window_;
    QQuickItem* viewport_ = nullptr;
    QQuickItem* view_ = nullptr;
    QQuickItem* overlay_ = nullptr;
};

QVector3D vectorOf(const QVariantMap& target, const char* key)
{
    return target.value(QString::fromLatin1(key)).value<QVector3D>();
}

bool near(QVector3D actual, QVector3D expected, float tolerance)
{
    return (actual - expected).length() <= tolerance;
}

QByteArray describe(QVector3D value)
{
    return QStringLiteral("(%1, %2, %3)").arg(value.x()).arg(value.y()).arg(value.z()).toUtf8();
}

class TargetEditingTest : public AppTestCase {
    Q_OBJECT

private slots:
    void cuboidHandlesMoveAndResizeTheSelectedBox()
    {
        EditingWindow editing;
        QVERIFY(editing.ready());
        app::CuboidTargetModel& cuboids = *editing.controller().cuboidTargets();
        const QVector3D center = editing.mapPoint();
        const int row = cuboids.addTarget(center.x(), center.y(), center.z());
        QVERIFY(row >= 0);
        editing.controller().setEvaluationTargetId(QStringLiteral("pose-target"));
        editing.orbit(center, 30);
        // Selected, but the evaluation target is of another kind: no handles.
        QVERIFY(!editing.nodeVisible(QStringLiteral("cuboidResizeHandleX")));

        // A press on the body makes cuboids the evaluation target and does not turn the camera.
        const double yawBefore = editing.viewportProperty("orbitYaw").toDouble();
        const QPoint body = editing.screenPoint(center);
        editing.drag(body, body + QPoint(40, 10));
        QCOMPARE(editing.controller().evaluationTargetId(), QStringLiteral("volume-entry-time"));
        QCOMPARE(editing.viewportProperty("orbitYaw").toDouble(), yawBefore);
        QCOMPARE(vectorOf(cuboids.selectedTarget(), "center"), center);
        QVERIFY(editing.nodeVisible(QStringLiteral("cuboidResizeHandleX")));

        // Handles grow with the orbit distance above a floor: bar 5.5 and cube 1.4 at 100, 1.6 and 0.34 at 10.
        for (const auto& [distance, bar, cube] : {std::tuple{100.0, 5.5f, 1.4f}, std::tuple{10.0, 1.6f, 0.34f}}) {
            editing.viewport()->setProperty("orbitDistance", distance);
            QObject* handle = editing.node(QStringLiteral("cuboidResizeHandleX"));
            QVERIFY(qAbs(handle->property("scale").value<QVector3D>().x() * 100 - cube) < 1e-4f);
            QVERIFY(qAbs(handle->property("position").value<QVector3D>().x() - (5 + bar)) < 1e-4f);
        }
        editing.orbit(center, 30);

        // Dragging the x resize cube away from the box widens it along x only.
        const QVector3D sizeBefore = vectorOf(cuboids.selectedTarget(), "size");
        const QPoint resize = editing.nodePoint(QStringLiteral("cuboidResizeHandleX"));
        const QPoint outwards = resize + (resize - body) / 2;
        editing.drag(resize, outwards);
        const QVector3D sizeAfter = vectorOf(cuboids.selectedTarget(), "size");
        QVERIFY2(sizeAfter.x() > sizeBefore.x() + 0.5f, describe(sizeAfter));
        QCOMPARE(sizeAfter.y(), sizeBefore.y());
        QCOMPARE(sizeAfter.z(), sizeBefore.z());

        // The y move bar, between the box's top and the resize cube, raises the centre along y only.
        const QVector3D top = center + QVector3D(0, sizeAfter.y() / 2, 0);
        const QVector3D handleY =
            editing.node(QStringLiteral("cuboidResizeHandleY"))->property("scenePosition").value<QVector3D>();
        const QPoint moveY = editing.screenPoint((top + handleY) / 2);
        editing.drag(moveY, moveY + QPoint(0, -60));
        const QVector3D moved = vectorOf(cuboids.selectedTarget(), "center");
        QVERIFY2(moved.y() > center.y() + 0.5f, describe(moved));
        QCOMPARE(moved.x(), center.x());
        QCOMPARE(moved.z(), center.z());
        QVERIFY(editing.window().saveScreenshot(QStringLiteral("target-editor-cuboid.png")));

        // A press beside every target turns the camera and edits nothing.
        const QVariantMap before = cuboids.selectedTarget();
        const QPoint empty = editing.viewport()->mapToScene(QPointF(30, editing.viewport()->height() - 140)).toPoint();
        editing.drag(empty, empty + QPoint(40, 0));
        QVERIFY(editing.viewportProperty("orbitYaw").toDouble() != 30.0);
        QCOMPARE(cuboids.selectedTarget(), before);

        // Drawn through blocks, the targets leave the raster view for the overlay
        // in front of it, where their handles are picked.
        editing.controller().setDrawTargetsThroughBlocks(true);
        editing.orbit(moved, 30);
        QVERIFY(!editing.nodeVisible(QStringLiteral("cuboidTargetModel")));
        QObject* overlayHandle = editing.overlayNode(QStringLiteral("cuboidResizeHandleX"));
        QVERIFY(overlayHandle);
        QVERIFY(editing.overlayNode(QStringLiteral("cuboidTargetModel")));
        const QPoint overlayResize = editing.screenPoint(overlayHandle->property("scenePosition").value<QVector3D>());
        const QPoint overlayBody = editing.screenPoint(moved);
        editing.drag(overlayResize, overlayResize + (overlayResize - overlayBody) / 2);
        QCOMPARE(editing.viewportProperty("orbitYaw").toDouble(), 30.0);
        QVERIFY2(vectorOf(cuboids.selectedTarget(), "size").x() > sizeAfter.x() + 0.5f,
                 describe(vectorOf(cuboids.selectedTarget(), "size")));
    }

    void customVolumeDrawingPlacesVerticesWhereThePointerMeetsThePlane()
    {
        EditingWindow editing;
        QVERIFY(editing.ready());
        app::CustomVolumeTargetModel& volumes = *editing.controller().customVolumeTargets();
        const QVector3D origin = editing.mapPoint();
        QVERIFY(volumes.addTarget(QStringLiteral("xz"), origin.x(), origin.y(), origin.z()) >= 0);
        editing.controller().setEvaluationTargetId(QStringLiteral("custom-volume-entry-time"));
        editing.orbit(origin, 40);

        // A cuboid under one corner: while drawing, a press over it adds a vertex all the same.
        const QVector3D corners[] = {origin + QVector3D(-4, 0, -4), origin + QVector3D(5, 0, -3),
                                     origin + QVector3D(4, 0, 5), origin + QVector3D(-3, 0, 4)};
        app::CuboidTargetModel& cuboids = *editing.controller().cuboidTargets();
        QVERIFY(cuboids.addTarget(corners[1].x(), corners[1].y(), corners[1].z()) >= 0);
        const QVariantMap cuboidBefore = cuboids.selectedTarget();
        editing.controller().beginCustomVolumeDrawing();
        QVERIFY(editing.controller().customVolumeDrawing());
        editing.settle();
        QVERIFY(editing.nodeVisible(QStringLiteral("customVolumeDrawingPlane")));
        QVERIFY(!editing.nodeVisible(QStringLiteral("customVolumeDepthHandle")));
        QVERIFY(!editing.nodeVisible(QStringLiteral("customVolumePlaneChoiceXY")));
        // Each press lands on the plane under the pointer: the map point it was
        // aimed at. The last one is a drag, which adds its vertex and nothing more.
        const double yawBefore = editing.viewportProperty("orbitYaw").toDouble();
        for (const QVector3D corner : corners) {
            const QPoint at = editing.screenPoint(corner);
            QVERIFY2(near(editing.planePoint(at), corner, 0.15f), describe(editing.planePoint(at)));
            if (&corner == &corners[3]) {
                editing.drag(at, at + QPoint(50, 20));
            } else {
                editing.click(at);
            }
        }
        QCOMPARE(editing.viewportProperty("orbitYaw").toDouble(), yawBefore);
        QCOMPARE(cuboids.selectedTarget(), cuboidBefore);
        QCOMPARE(editing.controller().evaluationTargetId(), QStringLiteral("custom-volume-entry-time"));
        QVERIFY(cuboids.removeTarget(cuboids.selectedIndex()));
        const QVariantList vertices = volumes.selectedTarget().value(QStringLiteral("vertices")).toList();
        QCOMPARE(vertices.size(), 4);
        for (int index = 0; index < 4; ++index) {
            const QVector3D world = vectorOf(vertices[index].toMap(), "world");
            QVERIFY2(near(world, corners[index], 0.15f), describe(world));
        }
        editing.controller().finishCustomVolumeDrawing();
        editing.settle();
        QVERIFY(!editing.controller().customVolumeDrawing());
        QVERIFY(editing.nodeVisible(QStringLiteral("customVolumeDepthHandle")));

        // A vertex handle follows the pointer over the plane: the corner that faces
        // the camera, which the volume itself does not hide.
        const QVector3D goal = corners[2] + QVector3D(1, 0, 2);
        const QPoint goalPoint = editing.screenPoint(goal);
        editing.drag(editing.screenPoint(corners[2]), goalPoint);
        const QVector3D dragged =
            vectorOf(volumes.selectedTarget().value(QStringLiteral("vertices")).toList().at(2).toMap(), "world");
        QVERIFY2(near(dragged, editing.planePoint(goalPoint), 0.002f), describe(dragged));
        QVERIFY2(near(dragged, goal, 0.15f), describe(dragged));

        // The depth handle grows the volume along the plane's normal, upwards.
        const double depthBefore = volumes.selectedTarget().value(QStringLiteral("depth")).toDouble();
        const QPoint depth = editing.nodePoint(QStringLiteral("customVolumeDepthHandle"));
        editing.drag(depth, depth + QPoint(0, -50));
        QVERIFY(volumes.selectedTarget().value(QStringLiteral("depth")).toDouble() > depthBefore + 0.5);
        QVERIFY(editing.window().saveScreenshot(QStringLiteral("target-editor-custom-volume.png")));

        // A click on the upright yz tile, on the camera's side, stands the volume in that plane.
        editing.click(editing.nodePoint(QStringLiteral("customVolumePlaneChoiceYZ")));
        QCOMPARE(volumes.selectedTarget().value(QStringLiteral("plane")).toString(), QStringLiteral("yz"));
    }

    void poseHandlesMoveAndTurnThePose()
    {
        EditingWindow editing;
        QVERIFY(editing.ready());
        app::PoseTargetModel& poses = *editing.controller().poseTargets();
        const QVector3D position = editing.mapPoint();
        QVERIFY(poses.addTarget(position.x(), position.y(), position.z(), QQuaternion()) >= 0);
        editing.controller().setEvaluationTargetId(QStringLiteral("volume-entry-time"));
        editing.orbit(position, 25);
        QVERIFY(!editing.nodeVisible(QStringLiteral("poseTargetMoveHandle")));

        editing.click(editing.screenPoint(position));
        QCOMPARE(editing.controller().evaluationTargetId(), QStringLiteral("pose-target"));
        QVERIFY(editing.nodeVisible(QStringLiteral("poseTargetMoveHandle")));

        // Ten pixels to the right on the yaw sphere add five degrees.
        const QPoint yaw = editing.nodePoint(QStringLiteral("poseTargetRotationHandle"), 2);
        editing.drag(yaw, yaw + QPoint(10, 0));
        QCOMPARE(poses.selectedTarget().value(QStringLiteral("yawDegrees")).toDouble(), 5.0);

        // The x bar moves the pose along x only.
        const QPoint moveX = editing.nodePoint(QStringLiteral("poseTargetMoveHandle"), 0);
        const QPoint outwards = moveX + (moveX - editing.screenPoint(position)) / 2;
        editing.drag(moveX, outwards);
        const QVector3D moved = vectorOf(poses.selectedTarget(), "position");
        QVERIFY2(moved.x() > position.x() + 0.3f, describe(moved));
        QCOMPARE(moved.y(), position.y());
        QCOMPARE(moved.z(), position.z());
        QVERIFY(editing.window().saveScreenshot(QStringLiteral("target-editor-pose.png")));
    }

    void aRunningSearchRefusesEveryEdit()
    {
        EditingWindow editing;
        QVERIFY(editing.ready());
        app::SearchController& controller = editing.controller();
        app::CuboidTargetModel& cuboids = *controller.cuboidTargets();
        const QVector3D center = editing.mapPoint();
        QVERIFY(cuboids.addTarget(center.x(), center.y(), center.z()) >= 0);
        controller.setEvaluationTargetId(QStringLiteral("volume-entry-time"));
        controller.setBaseInputScript(QStringLiteral("0.00 press up"));
        editing.orbit(center, 30);
        const QPoint body = editing.screenPoint(center);
        const QPoint resize = editing.nodePoint(QStringLiteral("cuboidResizeHandleX"));
        QVERIFY(editing.nodeVisible(QStringLiteral("cuboidResizeHandleX")));

        QVERIFY2(controller.canStart(), qPrintable(controller.validationMessage()));
        controller.startSearch();
        QVERIFY(controller.running());
        editing.settle();
        QVERIFY(!editing.nodeVisible(QStringLiteral("cuboidResizeHandleX")));
        const QVariantMap before = cuboids.selectedTarget();
        // No drag of any kind starts.
        const std::pair<const char*, QVariant> drags[] = {{"beginCuboidInteraction", QStringLiteral("x")},
                                                          {"beginCustomInteraction", 0},
                                                          {"beginPoseInteraction", QStringLiteral("x")}};
        const char* kinds[] = {"resize", "custom-vertex", "pose-move"};
        for (int drag = 0; drag < 3; ++drag) {
            QVariant started;
            QVERIFY(QMetaObject::invokeMethod(editing.viewport(), drags[drag].first, Q_RETURN_ARG(QVariant, started),
                                              Q_ARG(QVariant, QString::fromLatin1(kinds[drag])),
                                              Q_ARG(QVariant, drags[drag].second), Q_ARG(QVariant, 0.0),
                                              Q_ARG(QVariant, 0.0)));
            QVERIFY2(started == QVariant(false), drags[drag].first);
        }
        // Where the handle was, and on the body: the press is not taken, the drag turns the camera.
        editing.drag(resize, resize + QPoint(60, 0));
        editing.drag(body, body + QPoint(30, 0));
        QCOMPARE(cuboids.selectedTarget(), before);
        QVERIFY(editing.viewportProperty("orbitYaw").toDouble() != 30.0);

        controller.stopSearch();
        QTRY_VERIFY_WITH_TIMEOUT(!controller.running(), kLoadTimeoutMs);
    }
};

QUENWICK_APP_TEST(TargetEditingTest)

}  // namespace target_editing_test

#include "TargetEditingTest.moc"

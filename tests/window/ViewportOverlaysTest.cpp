// The race viewport over the real viewer: before a map, with a map handed to
// the viewer and with runs on it, as a user sees it.

#include "MainWindowFixture.h"
#include "harness/AppTestCase.h"

#include "viewer/geometry/RaceGeometry.h"
#include "viewer/runs/RaceViewerFrame.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cmath>

namespace viewport_overlays_test {

using namespace quenwick;
using namespace quenwick::test;

// Checks the race viewport by finding QML items by object name in a fresh main window and reading
// their state. The input is synthetic: fillTrack writes track geometry straight into the viewer,
// mapAt describes the map and circuitRun supplies frames. A test loads the map first, adds the run
// where it needs one, then moves the time, clicks or resizes, and compares what the items show
// with the viewer's state. Checks that depend on layout, delegates or dialog transitions poll with
// QTRY, while the others expect the bindings to have updated at once.
bool visible(const MainWindowFixture& window, const char* objectName)
{
    const QQuickItem* item = window.item(objectName);
    return item != nullptr && item->isVisible();
}

// isEnabled() includes the ancestors' state, so a button in a disabled parent counts as disabled.
// A name with no item gives false as well, so a negated check also holds when the item is absent.
bool enabled(const MainWindowFixture& window, const char* objectName)
{
    const QQuickItem* item = window.item(objectName);
    return item != nullptr && item->isEnabled();
}

// A button's text item.
QQuickItem* labelOf(const MainWindowFixture& window, const char* objectName)
{
    const QQuickItem* button = window.item(objectName);
    return button ? button->property("contentItem").value<QQuickItem*>() : nullptr;
}

// Scene coordinates make items with different parents comparable. A missing item gives a null
// rectangle.
QRectF windowRect(const MainWindowFixture& window, const char* objectName)
{
    const QQuickItem* item = window.item(objectName);
    return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
}

// Puts the window's width back however the test function ends.
class WidthRestorer {
public:
    // Takes the width at construction, so it has to be created before the test changes the width.
    explicit WidthRestorer(QQuickWindow* window) : window_(window), width_(window->width()) {}
    // Runs on the early return of a failed QVERIFY too, which a plain call at the end of the test
    // would not.
    ~WidthRestorer() { window_->setWidth(width_); }
    WidthRestorer(const WidthRestorer&) = delete;
    WidthRestorer& operator=(const WidthRestorer&) = delete;

private:
    // Not owned; the window has to outlive this object.
    QQuickWindow* window_;
    int width_;
};

// The box spans the same 80 by 80 square as the grass in fillTrack, so it encloses the ring road
// and the circuit. Only the replay path differs between callers.
viewer::RaceViewerLoadedMap mapAt(const QString& replayPath)
{
    return {QStringLiteral("/game/Packs"), replayPath, viewer::PhysicsBackend::OptimizedCpu,
            QVector3D(-40, 0, -40), QVector3D(40, 10, 40), nullptr, nullptr};
}

// A car that drives a circle of radius 20 in four seconds, passing a
// checkpoint every second and finishing at 3.995 s.
viewer::RaceViewerFrames circuitRun()
{
    viewer::RaceViewerFrames frames;
    // 401 frames, both ends included, put the last one at exactly 4000 ms.
    for (int tick = 0; tick <= 400; ++tick) {
        viewer::RaceViewerFrame frame;
        frame.timeMs = tick * 10;
        // Tick 400 gives 6.28 radians, one full turn, so each checkpoint lies about a quarter turn
        // after the one before.
        const float angle = static_cast<float>(tick) * 0.0157f;
        frame.position = QVector3D(20.0f * std::cos(angle), 0.5f, 20.0f * std::sin(angle));
        frame.accelerate = 1.0f;
        frame.steering = -0.4f;
        frame.checkpointsTotal = 3;
        // Integer division steps the count up at ticks 100, 200 and 300: tick 99 gives 0 and tick
        // 100 gives 1. Tick 400 would give 4, which the cap holds at the total of 3.
        frame.checkpointsCollected = static_cast<std::uint32_t>(std::min(3, tick / 100));
        frame.raceCompleted = tick == 400;
        if (frame.raceCompleted) {
            // Set 5 ms before the frame's own 4000 ms, so a test can tell the finish time from the
            // time of the frame that reports it.
            frame.finishTimeMs = 3995;
        }
        frames.push_back(frame);
    }
    return frames;
}

// Writes seven packed floats, position then colour, which is 28 bytes a vertex. fillTrack passes
// that same 28 as the stride, so a change here has to be made there too.
void appendVertex(QByteArray& bytes, QVector3D position, QVector4D colour)
{
    const float values[] = {position.x(), position.y(), position.z(), colour.x(), colour.y(), colour.z(), colour.w()};
    bytes.append(reinterpret_cast<const char*>(values), sizeof(values));
}

// What a map load puts into the viewer's track geometries: here a flat ring
// road around the circuit on a square of grass, and the road's edges as wire.
void fillTrack(viewer::RaceViewerController& viewer)
{
    const QVector4D grass(0.36f, 0.62f, 0.3f, 1.0f);
    const QVector4D road(0.42f, 0.43f, 0.45f, 1.0f);
    QByteArray filled;
    QByteArray wire;
    // Splits the quad along a-c into triangles a, c, b and a, d, c. With the corners in the order
    // the calls below use, both triangles have normals pointing up (+y); reversing the corners
    // would turn the face down.
    const auto quad = [&](QVector3D a, QVector3D b, QVector3D c, QVector3D d, QVector4D colour) {
        for (const QVector3D corner : {a, c, b, a, d, c}) {
            appendVertex(filled, corner, colour);
        }
    };
    quad({-40, 0, -40}, {40, 0, -40}, {40, 0, 40}, {-40, 0, 40}, grass);
    constexpr int segments = 64;
    for (int segment = 0; segment < segments; ++segment) {
        // The last segment ends at 64/64 of a turn, back where the first began, so the ring
        // closes.
        const float from = 6.2831853f * static_cast<float>(segment) / segments;
        const float to = 6.2831853f * static_cast<float>(segment + 1) / segments;
        const auto at = [](float angle, float radius) {
            // Slightly above the grass at height 0, so that the two surfaces do not share a plane.
            return QVector3D(radius * std::cos(angle), 0.05f, radius * std::sin(angle));
        };
        // Radii 17 and 23 put the road 3 units to either side of the circuit's radius of 20. With
        // the grass this makes 65 quads, or 130 triangles.
        quad(at(from, 17), at(from, 23), at(to, 23), at(to, 17), road);
        for (const float radius : {17.0f, 23.0f}) {
            // Lines take their vertices in pairs, so both ends of every piece are written, and
            // neighbouring pieces repeat the point they share. Two edges of 64 pieces give 256
            // vertices.
            for (const QVector3D end : {at(from, radius), at(to, radius)}) {
                wire.append(reinterpret_cast<const char*>(&end), sizeof(end));
            }
        }
    }
    // The casts are not checked at run time: they hold only as long as these accessors hand out
    // RaceGeometry objects.
    auto* filledGeometry = static_cast<viewer::RaceGeometry*>(viewer.trackFilledGeometry());
    auto* wireGeometry = static_cast<viewer::RaceGeometry*>(viewer.trackWireGeometry());
    // The strides follow the buffers: 28 for position with colour, 12 for the wire's bare
    // positions. The corner vectors are the extents of each mesh, 40 for the grass and 23 for the
    // road's outer edge.
    viewer::SetRaceGeometryData(*filledGeometry, filled, 28, QQuick3DGeometry::PrimitiveType::Triangles, true,
                                QVector3D(-40, 0, -40), QVector3D(40, 0.05f, 40));
    viewer::SetRaceGeometryData(*wireGeometry, wire, 12, QQuick3DGeometry::PrimitiveType::Lines, false,
                                QVector3D(-23, 0, -23), QVector3D(23, 0.05f, 23));
}

// A map handed to the viewer as a finished load hands it.
void loadMap(viewer::RaceViewerController& viewer, const QString& replayPath)
{
    // Filled first, so the track is already in place when the map is applied.
    fillTrack(viewer);
    viewer.applyLoadedMap(mapAt(replayPath));
}

// Items a view makes for its rows are found through the item tree only.
QQuickItem* visualItem(QQuickItem* root, const QString& objectName)
{
    // Searches depth first and tests the root itself before its children. Returns nullptr when
    // nothing matches, which lets a caller poll until a view has made its rows.
    if (root->objectName() == objectName) {
        return root;
    }
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = visualItem(child, objectName)) {
            return found;
        }
    }
    return nullptr;
}

// Reads the viewer's own list, not the items on screen, and keeps its order, so comparing with a
// literal list checks the order as well.
QStringList splitLabels(MainWindowFixture& window)
{
    QStringList labels;
    for (const QVariant& entry : window.viewer().checkpointSplits()) {
        labels.append(entry.toMap().value(QStringLiteral("label")).toString());
    }
    return labels;
}

class ViewportOverlaysTest : public AppTestCase {
    Q_OBJECT

private slots:
    void beforeAMapTheViewportPromptsAndWaits()
    {
        MainWindowFixture& window = MainWindowFixture::fresh();
        QVERIFY(visible(window, "rasterMapView"));
        // The column is shown without its indicator or status label: it stands for the prompt
        // here, with no load under way.
        QVERIFY(visible(window, "viewerLoadingColumn"));
        QVERIFY(!visible(window, "viewerLoadingIndicator"));
        QVERIFY(!visible(window, "viewerStatusLabel"));
        QCOMPARE(window.property("raceViewerSubtitle", "text").toString(), QStringLiteral("No map loaded"));
        QVERIFY(visible(window, "playbackDock"));
        for (const char* name : {"jumpStartButton", "playPauseButton", "jumpEndButton", "manualDriveButton",
                                 "takeOverOnInputCheckBox", "renderModeSelector", "resetViewButton"}) {
            // The name is also the failure message, since the line number is the same for every
            // control in the loop.
            QVERIFY2(!enabled(window, name), name);
        }
        QVERIFY(!visible(window, "cameraFocusToolbar"));
        QVERIFY(!visible(window, "scriptedTelemetry"));
        QVERIFY(!visible(window, "checkpointSplitOverlay"));
        QVERIFY(!visible(window, "manualDriveStatus"));
        QVERIFY(window.saveScreenshot(QStringLiteral("viewport-before-map.png")));
    }

    void aLoadedMapShowsItsStatisticsAndTheCameraBar()
    {
        MainWindowFixture& window = MainWindowFixture::fresh();
        loadMap(window.viewer(), QStringLiteral("/game/Circuit.Replay.Gbx"));
        QVERIFY(!visible(window, "viewerLoadingColumn"));
        QVERIFY(visible(window, "cameraFocusToolbar"));
        QVERIFY(visible(window, "scriptedTelemetry"));
        // Zero triangles although fillTrack stored 130: writing the geometries directly leaves the
        // counts alone. Only the start of the text is compared.
        QVERIFY(window.property("raceViewerSubtitle", "text").toString().startsWith(
            QStringLiteral("0 triangles · 0 batches · ")));
        QVERIFY(enabled(window, "renderModeSelector"));
        QVERIFY(enabled(window, "manualDriveButton"));
        QVERIFY(enabled(window, "takeOverOnInputCheckBox"));
        // No run yet: only the free camera.
        QVERIFY(enabled(window, "freeCameraButton"));
        // A map alone is not enough for these: the orbital and car cameras and the transport stay
        // disabled until a run is added.
        QVERIFY(!enabled(window, "orbitalCameraButton"));
        QVERIFY(!enabled(window, "focusCarButton"));
        QVERIFY(!enabled(window, "jumpStartButton"));

        // The default script shows the view camera's position.
        QQuickItem* viewport = window.item("raceViewport");
        const QVector3D camera = viewport->property("sceneCameraPosition").value<QVector3D>();
        const QString telemetry = window.property("scriptedTelemetryText", "text").toString();
        // Looks for the x coordinate alone, rounded to two decimals as the telemetry prints it.
        // The whole text is shown on failure.
        QVERIFY2(telemetry.contains(QString::number(camera.x(), 'f', 2)), qPrintable(telemetry));

        // The window's render mode reaches the raster view, and "Take Over on Input" the viewer.
        QVERIFY(window.window()->setProperty("renderMode", QStringLiteral("wireframe")));
        // Set on the window and read from another item, so this fails if the binding between them
        // is lost.
        QCOMPARE(window.property("rasterMapView", "mapRenderMode").toString(), QStringLiteral("wireframe"));
        QVERIFY(window.click("takeOverOnInputCheckBox"));
    }

    void runsBringTransportSelectorAndSplits()
    {
        MainWindowFixture& window = MainWindowFixture::fresh();
        viewer::RaceViewerController& viewer = window.viewer();
        loadMap(viewer, QStringLiteral("/game/Circuit.Replay.Gbx"));
        // The same frames go in twice, here as a selectable run and below as the best trajectory.
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), circuitRun(), {}, true, {});
        viewer.updateBestTrajectory(QStringLiteral("Best"), circuitRun());
        QVERIFY(enabled(window, "jumpStartButton"));
        QVERIFY(enabled(window, "orbitalCameraButton"));
        QCOMPARE(window.property("runSelector", "currentText").toString(), QStringLiteral("Best"));
        QVERIFY(visible(window, "clearPreviewTrajectoriesButton"));
        QVERIFY(enabled(window, "trajectoryVisibilityToggle"));
        QVERIFY(window.property("trajectoryVisibilityToggle", "checked").toBool());
        // At the window's first size the statistics and the labels show whole.
        QTRY_VERIFY(!window.property("raceViewerSubtitle", "truncated").toBool());
        QVERIFY(!labelOf(window, "clearPreviewTrajectoriesButton")->property("truncated").toBool());

        // Splits appear as the time passes their events and go again on a seek back.
        QVERIFY(!visible(window, "checkpointSplitOverlay"));
        // 2500 ms lies past the checkpoints at 1000 and 2000 ms and before the one at 3000 ms,
        // hence two splits.
        viewer.setTimeMs(2500);
        QCOMPARE(splitLabels(window), (QStringList{"CP 1", "CP 2"}));
        QVERIFY(visible(window, "checkpointSplitOverlay"));
        // A fixed 38 plus 36 for each split, so 110 for two. The literal is a double because
        // QCOMPARE needs both sides to have the type of height().
        QTRY_COMPARE(window.item("checkpointSplitOverlay")->height(), 38.0 + 2 * 36.0);
        viewer.setTimeMs(4000);
        QCOMPARE(splitLabels(window), (QStringList{"CP 1", "CP 2", "CP 3", "Finish"}));
        QQuickItem* overlay = window.item("checkpointSplitOverlay");
        // Waits for the row to exist, since the lines below dereference the item. The index counts
        // from 0, so 3 is the fourth row, the finish after three checkpoints.
        QTRY_VERIFY(visualItem(overlay, QStringLiteral("checkpointSplitTime_3")) != nullptr);
        // Shows the run's finish time of 3995 ms, not the 4000 ms of its last frame.
        QCOMPARE(visualItem(overlay, QStringLiteral("checkpointSplitTime_3"))->property("text").toString(),
                 QStringLiteral("3.995"));
        QCOMPARE(visualItem(overlay, QStringLiteral("checkpointSplitLabel_3"))->property("text").toString(),
                 QStringLiteral("Finish"));
        // Before the first checkpoint at 1000 ms there is no split left, so the whole overlay
        // hides.
        viewer.setTimeMs(500);
        QVERIFY(!visible(window, "checkpointSplitOverlay"));

        // The transport buttons call the viewer.
        QVERIFY(window.click("jumpEndButton"));
        // The end is the last frame's time, 4000 ms, not the finish time.
        QCOMPARE(viewer.timeMs(), 4000);
        QVERIFY(window.click("jumpStartButton"));
        QCOMPARE(viewer.timeMs(), 0);
        // All three checkpoints are passed at 3200 ms and the finish is not, so both pictures
        // below show the car under way with three splits.
        viewer.setTimeMs(3200);
        QVERIFY(window.window()->setProperty("renderMode", QStringLiteral("collision")));
        QVERIFY(window.saveScreenshot(QStringLiteral("viewport-run-with-splits.png")));
        QVERIFY(window.window()->setProperty("renderMode", QStringLiteral("wireframe")));
        QVERIFY(window.saveScreenshot(QStringLiteral("viewport-run-wireframe.png")));
    }

    void atTheNarrowestWidthTheOverlaysStayApart()
    {
        MainWindowFixture& window = MainWindowFixture::fresh();
        viewer::RaceViewerController& viewer = window.viewer();
        loadMap(viewer, QStringLiteral("/game/Circuit.Replay.Gbx"));
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), circuitRun(), {}, true, {});
        // Declared ahead of setWidth(), so it remembers the width to go back to.
        const WidthRestorer restorer(window.window());
        window.window()->setWidth(window.window()->minimumWidth());
        // The resize reaches the viewport through the layout, so its width is polled.
        QTRY_COMPARE(window.item("raceViewport")->width() < 650, true);
        // The rectangles below are read once, without retrying, so the rest of the layout gets
        // time to settle first.
        QTest::qWait(100);
        QVERIFY(window.saveScreenshot(QStringLiteral("viewport-narrowest-window.png")));

        const QRectF whiteboard = windowRect(window, "whiteboardToolbar");
        const QRectF camera = windowRect(window, "cameraFocusToolbar");
        QVERIFY2(!whiteboard.intersects(camera), qPrintable(QStringLiteral("%1 %2").arg(whiteboard.right()).arg(camera.left())));
        // The header's controls side by side, each inside the header.
        const QRectF header = windowRect(window, "raceViewerHeader");
        QRectF previous = windowRect(window, "raceViewerTitleBlock");
        // The names stand in their order from left to right, because every control is compared
        // with the one before it. Moving a control in the header means moving its name here.
        for (const char* name : {"trajectoryVisibilityToggle", "runSelector", "clearPreviewTrajectoriesButton",
                                 "renderModeSelector", "resetViewButton"}) {
            const QRectF control = windowRect(window, name);
            // Touching edges are allowed, overlap is not. A missing control fails too, as
            // contains() is false for the null rectangle windowRect gives.
            QVERIFY2(control.left() >= previous.right() && header.contains(control), name);
            previous = control;
        }
    }

    void theOrbitalButtonTurnsTheCameraAroundTheCar()
    {
        MainWindowFixture& window = MainWindowFixture::fresh();
        viewer::RaceViewerController& viewer = window.viewer();
        loadMap(viewer, QStringLiteral("/game/Circuit.Replay.Gbx"));
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), circuitRun(), {}, true, {});
        QQuickItem* viewport = window.item("raceViewport");
        QVERIFY(window.click("orbitalCameraButton"));
        QCOMPARE(viewport->property("cameraFocusMode").toString(), QStringLiteral("orbital"));
        QVERIFY(window.property("orbitalCameraButton", "highlighted").toBool());
        QVERIFY(window.click("freeCameraButton"));
        QCOMPARE(viewport->property("cameraFocusMode").toString(), QStringLiteral("free"));
        QVERIFY(!window.property("orbitalCameraButton", "highlighted").toBool());
        // Resetting goes to the car camera, not back to the free one that was active.
        QVERIFY(window.click("resetViewButton"));
        QCOMPARE(viewport->property("cameraFocusMode").toString(), QStringLiteral("car"));
        // A new map forgets the focus but keeps the angles.
        viewport->setProperty("orbitYaw", 90.0);
        // Leaves the car mode first; otherwise the check after the load would hold even if the
        // load changed nothing.
        QVERIFY(window.click("freeCameraButton"));
        loadMap(viewer, QStringLiteral("/game/Other.Replay.Gbx"));
        QCOMPARE(viewport->property("cameraFocusMode").toString(), QStringLiteral("car"));
        QCOMPARE(viewport->property("orbitYaw").toDouble(), 90.0);
    }

    void theTelemetryEditorAppliesOnlyAScriptTheViewerAccepts()
    {
        MainWindowFixture& window = MainWindowFixture::fresh();
        viewer::RaceViewerController& viewer = window.viewer();
        loadMap(viewer, QStringLiteral("/game/Circuit.Replay.Gbx"));
        // Looked up among the window's QObject children as a plain QObject, since a dialog is a
        // popup and not a QQuickItem. The pointer serves both openings below.
        auto* dialog = window.window()->findChild<QObject*>(QStringLiteral("telemetryEditorDialog"));
        QVERIFY(dialog != nullptr);
        QVERIFY(window.click("editTelemetryButton"));
        // "opened" turns true only when the opening transition is over, so the editor's text and
        // focus are read after that.
        QTRY_VERIFY(dialog->property("opened").toBool());
        QQuickItem* editor = window.item("telemetryScriptEditor");
        QCOMPARE(editor->property("text").toString(), viewer.telemetryScript());
        QVERIFY(editor->hasActiveFocus());

        // One known field and one unknown: the message has to name {foo} and leave the valid field
        // out.
        editor->setProperty("text", QStringLiteral("Lap {race.laps:0} {foo}"));
        QCOMPARE(window.property("telemetryScriptErrorLabel", "text").toString(),
                 QStringLiteral("Unknown telemetry field {foo}"));
        QVERIFY(visible(window, "telemetryScriptErrorLabel"));
        QVERIFY(!enabled(window, "applyTelemetryScriptButton"));

        editor->setProperty("text", QStringLiteral("Lap {race.laps:0}"));
        // The preview follows the editor before anything is applied. No run is loaded, so the lap
        // count is 0.
        QCOMPARE(window.property("telemetryScriptPreview", "text").toString(), QStringLiteral("Lap 0"));
        QVERIFY(enabled(window, "applyTelemetryScriptButton"));
        QVERIFY(window.saveScreenshot(QStringLiteral("viewport-telemetry-editor.png")));
        QVERIFY(window.click("applyTelemetryScriptButton"));
        // "visible" stays true during the closing transition, so it is polled.
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(viewer.telemetryScript(), QStringLiteral("Lap {race.laps:0}"));
        QCOMPARE(window.property("scriptedTelemetryText", "text").toString(), QStringLiteral("Lap 0"));

        // Reset puts the default in the editor and applies nothing.
        QVERIFY(window.click("editTelemetryButton"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QVERIFY(window.click("resetTelemetryScriptButton"));
        // The default differs from the script applied above, so this shows that the reset reached
        // the editor.
        QCOMPARE(editor->property("text").toString(), viewer.defaultTelemetryScript());
        QVERIFY(dialog->property("visible").toBool());
        QVERIFY(window.click("cancelTelemetryScriptButton"));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // Still the script applied earlier: neither the reset nor the cancel has touched the
        // viewer.
        QCOMPARE(viewer.telemetryScript(), QStringLiteral("Lap {race.laps:0}"));
    }
};

QUENWICK_APP_TEST(ViewportOverlaysTest)

}  // namespace viewport_overlays_test

#include "ViewportOverlaysTest.moc"

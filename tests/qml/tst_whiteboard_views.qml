import QtQuick
import QtTest
import Quenwick
import "mocks"

// What the race viewport does for the whiteboard: the viewpoint of a new
// drawing, restoring a drawing's view, keeping the focused drawing in step
// with the list, and the export of a drawing with the scene behind it.
Item {
    id: scene

    Component {
        id: mockModel
        MockWhiteboardModel {}
    }
    Component {
        id: mockViewport
        MockWhiteboardViewport {}
    }
    Component {
        id: viewsComponent
        WhiteboardViews {
            settleMilliseconds: 10
            watchdogMilliseconds: 60
        }
    }

    QuenwickTestCase {
        name: "WhiteboardViews"

        property var planeView: QtObject { property int forcedBoardIndex: -1 }

        function makeViews(model, viewport) {
            return createTemporaryObject(viewsComponent, scene, {
                whiteboard: model, camera: viewport, renderTarget: viewport, planeView: planeView,
                overlayWidth: 1024, overlayHeight: 628
            })
        }

        function withBoards(model) {
            const first = model.board("First", true, { targetX: 4, targetY: 5, targetZ: 6, yaw: 12, pitch: -8,
                                                       distance: 30, fieldOfView: 40 })
            model.boards = [first]
            const old = model.board("Old", true, { projectionVersion: 0, yaw: 1, pitch: 2, distance: 3, fieldOfView: 70 })
            model.boards = [first, old]
            const other = model.board("Other", false)
            model.boards = [first, old, other]
        }

        // vector3d holds single precision.
        function near(actual, expected, label) {
            verify(Math.abs(actual - expected) < 1e-5, label + ": " + actual + " != " + expected)
        }

        function test_captureRecordsTheViewBelowTheBand() {
            const viewport = mockViewport.createObject(scene)
            const views = makeViews(mockModel.createObject(scene), viewport)
            const capture = views.captureWhiteboardView()
            compare(Object.keys(capture).length, 22)
            compare(capture.projection, "perspective-vertical")
            // min(20 - 0.01, 20 × 0.32), never nearer than twice the near plane.
            near(capture.planeDistance, 6.4, "planeDistance")
            near(capture.contentY, 52 / 628, "contentY")
            near(capture.contentHeight, 1 - 52 / 628, "contentHeight")
            compare(capture.canvasWidth, 1024)
            compare(capture.canvasHeight, 576)
            const fullHeight = 2 * Math.tan(55 * Math.PI / 360) * 6.4
            near(capture.planeHeight, fullHeight * (1 - 52 / 628), "planeHeight")
            near(capture.planeWidth, fullHeight * 1024 / 628, "planeWidth")
            const yaw = 30 * Math.PI / 180
            const pitch = -20 * Math.PI / 180
            const upOffset = fullHeight * (0.5 - (52 / 628 + (1 - 52 / 628) / 2))
            near(capture.planeX, 1 - 0.5 * 6.4 + Math.sin(yaw) * Math.sin(pitch) * upOffset, "planeX")
            near(capture.planeY, 8 - 0.3 * 6.4 + Math.cos(pitch) * upOffset, "planeY")
            compare(capture.targetZ, 3)
            viewport.orbitDistance = 0.01
            near(views.captureWhiteboardView().planeDistance, 0.2, "near plane")
        }

        function test_restoreTurnsTheCameraBack() {
            const model = mockModel.createObject(scene)
            withBoards(model)
            const viewport = mockViewport.createObject(scene, { freeCamera: true })
            const views = makeViews(model, viewport)
            views.restoreWhiteboardView(model.boards[0])
            compare(viewport.calls, ["releaseFreeMovement", "beginViewRotation"])
            compare(viewport.cuboidFocusCenter, Qt.vector3d(4, 5, 6))
            verify(viewport.hasObjectFocus && viewport.cuboidFocused && !viewport.freeCamera && !viewport.orbitalCamera)
            compare(viewport.orbitYaw, 12)
            compare(viewport.orbitDistance, 30)
            compare(viewport.cameraFieldOfView, 40)
            compare(views.exactWhiteboardBoardIndex, 0)
            compare(views.exactWhiteboardBoardId, "board-First")
            views.restoreWhiteboardView(model.boards[1])
            compare(viewport.cameraFieldOfView, 55)
            compare(views.exactWhiteboardBoardIndex, -1)
            compare(views.lastFocusedWhiteboardIndex, 1)
            views.restoreWhiteboardView(model.boards[0])
            views.leaveExactWhiteboardView()
            compare(views.exactWhiteboardBoardId, "")
            compare(viewport.cameraFieldOfView, 55)
        }

        function test_focusFollowsTheList() {
            const model = mockModel.createObject(scene)
            withBoards(model)
            const viewport = mockViewport.createObject(scene)
            const views = makeViews(model, viewport)
            views.restoreWhiteboardView(Object.assign({}, model.boards[0]))
            compare(views.whiteboardIndexForId("board-Old"), 1)
            compare(views.whiteboardIndexForId(""), -1)
            // Another board before it goes: the indices follow the identifier.
            const moved = Object.assign({}, model.boards[0], { boardIndex: 1 })
            model.boards = [model.boards[1], moved]
            compare(views.lastFocusedWhiteboardIndex, 1)
            compare(views.exactWhiteboardBoardIndex, 1)
            verify(viewport.hasObjectFocus)
            // The shown board goes: the camera is set free where it stands.
            model.boards = [model.boards[0]]
            compare(viewport.calls.indexOf("enableFreeCamera") >= 0, true)
            compare(views.lastFocusedWhiteboardId, "")
            compare(views.exactWhiteboardBoardIndex, -1)
            verify(!viewport.hasObjectFocus)
            verify(!views.whiteboardPlaneFocusEnabled())
            viewport.freeCamera = false
            verify(views.whiteboardPlaneFocusEnabled())
            model.active = true
            verify(!views.whiteboardPlaneFocusEnabled())
        }

        function test_exportRefusals_data() {
            return [
                { tag: "index -1", index: -1, url: "file:///tmp/a.png" },
                { tag: "index equal to the count", index: 3, url: "file:///tmp/a.png" },
                { tag: "board of another map", index: 2, url: "file:///tmp/a.png" },
                { tag: "not a local file", index: 0, url: "https://example.invalid/a.png" },
                { tag: "selection refused", index: 0, url: "file:///tmp/a.png", refuse: true }
            ]
        }

        function test_exportRefusals(data) {
            const model = mockModel.createObject(scene, { selectBoardResult: !data.refuse })
            withBoards(model)
            const viewport = mockViewport.createObject(scene)
            const views = makeViews(model, viewport)
            verify(!views.exportWhiteboardBackground(data.index, data.url))
            verify(!views.exportingWhiteboardImage)
            compare(planeView.forcedBoardIndex, -1)
            compare(viewport.calls, [])
        }

        function test_exportSavesTheGrabbedView() {
            const model = mockModel.createObject(scene)
            withBoards(model)
            const viewport = mockViewport.createObject(scene)
            const views = makeViews(model, viewport)
            verify(views.exportWhiteboardBackground(0, "file:///tmp/view.png"))
            verify(views.exportingWhiteboardImage)
            compare(planeView.forcedBoardIndex, 0)
            compare(views.exactWhiteboardBoardIndex, 0)
            verify(!views.exportWhiteboardBackground(0, "file:///tmp/view.png"))
            tryVerify(() => !views.exportingWhiteboardImage)
            compare(model.lastCall("saveBoardBackgroundImage").args, ["grabbed", "file:///tmp/view.png"])
            compare(model.lastCall("finishBoardImageExport").args, [true, true])
            compare(planeView.forcedBoardIndex, -1)
            compare(String(views.whiteboardImageExportUrl), "")
        }

        function test_exportFailures_data() {
            return [
                { tag: "grab refused", behaviour: "refuse", saved: true },
                { tag: "grab never answers", behaviour: "never", saved: true },
                { tag: "write fails", behaviour: "deliver", saved: false }
            ]
        }

        function test_exportFailures(data) {
            const model = mockModel.createObject(scene, { saveResult: data.saved })
            withBoards(model)
            const viewport = mockViewport.createObject(scene, { grabBehaviour: data.behaviour })
            const views = makeViews(model, viewport)
            verify(views.exportWhiteboardBackground(0, "file:///tmp/view.png"))
            tryVerify(() => !views.exportingWhiteboardImage)
            compare(model.lastCall("finishBoardImageExport").args, [false, true])
            compare(planeView.forcedBoardIndex, -1)
            // A grab that answers after the watchdog changes nothing.
            if (viewport.pendingGrab) {
                const finished = model.calls.length
                viewport.pendingGrab({ image: "late" })
                compare(model.calls.length, finished)
            }
        }
    }
}

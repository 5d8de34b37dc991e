import QtQuick
import QtTest
import "mocks"
import "qrc:/qt-project.org/imports/Quenwick/window" as Window

// The viewport's input area over a recording viewport: which of drawing,
// board recall, target editing and camera rotation a press goes to, and the
// calls it makes for each.
Item {
    id: stage
    width: 400
    height: 300

    Component {
        id: controllerComponent
        MockSearchController {}
    }
    Component {
        id: whiteboardComponent
        MockWhiteboardModel {}
    }
    Component {
        id: viewportComponent
        MockEditingViewport {}
    }
    Component {
        id: areaComponent
        Window.ViewportInputArea { anchors.fill: parent }
    }

    QuenwickTestCase {
        name: "ViewportInputArea"

        property var viewport: null
        property var area: null

        function init() {
            const whiteboard = whiteboardComponent.createObject(stage, {
                boards: [{ id: "a", viewpoint: {} }, { id: "b", viewpoint: {} }] })
            viewport = viewportComponent.createObject(stage, {
                controller: controllerComponent.createObject(stage),
                viewer: { manualDriving: false, takeOverOnInput: false, whiteboard: whiteboard } })
            area = areaComponent.createObject(stage, { viewport: viewport })
        }

        function cleanup() {
            area.destroy()
        }

        function tagged(kind, extra) {
            return Object.assign({ targetIndex: 2, editorKind: kind, editorAxis: "", vertexIndex: -1 }, extra || {})
        }

        function test_aPressOnEmptySpaceTurnsTheCamera() {
            mousePress(area, 100, 100)
            mouseMove(area, 130, 90, -1, Qt.LeftButton)
            mouseRelease(area, 130, 90)
            compare(viewport.callsOf("updateViewRotation"), [[30, -10]])
            compare(viewport.callsOf("leaveExactWhiteboardView").length, 1)
            verify(!viewport.cuboidPointerCaptured)
        }

        function test_whileDrawingEveryPressAddsAVertex() {
            viewport.controller.customVolumeDrawing = true
            viewport.hit = tagged("select")
            viewport.boardFocus = true
            viewport.board = 0
            mousePress(area, 120, 80)
            mouseMove(area, 160, 80, -1, Qt.LeftButton)
            verify(viewport.cuboidPointerCaptured)
            mouseRelease(area, 160, 80)
            compare(viewport.controller.customVolumeTargets.callsOf("addVertexWorld"), [[120, 0, 80]])
            compare(viewport.callsOf("updateViewRotation"), [])
            compare(viewport.callsOf("restoreWhiteboardView"), [])
            compare(viewport.controller.cuboidTargets.callsOf("selectTarget"), [])
            verify(!viewport.cuboidPointerCaptured)
        }

        function test_aBoardUnderThePointerRecallsItsView() {
            viewport.boardFocus = true
            viewport.board = 1
            viewport.viewer.whiteboard.selectBoardResult = true
            viewport.hit = tagged("select")
            mousePress(area, 50, 50)
            compare(viewport.viewer.whiteboard.calls.filter(call => call.name === "selectBoard").length, 1)
            compare(viewport.callsOf("restoreWhiteboardView"), [[viewport.viewer.whiteboard.boards[1]]])
            compare(viewport.controller.cuboidTargets.callsOf("selectTarget"), [])
            verify(viewport.cuboidPointerCaptured)
            mouseRelease(area, 50, 50)
        }

        function test_aBoardOfAnotherMapLetsThePressReachTheTargets() {
            viewport.boardFocus = true
            viewport.board = 1
            viewport.viewer.whiteboard.selectBoardResult = false
            viewport.hit = tagged("select")
            mousePress(area, 50, 50)
            compare(viewport.callsOf("restoreWhiteboardView"), [])
            compare(viewport.controller.cuboidTargets.callsOf("selectTarget"), [[2]])
            mouseRelease(area, 50, 50)
        }

        function test_aTargetPressSelectsItsKindAndBeginsItsDrag_data() {
            return [
                { tag: "cuboid body", hit: { editorKind: "select" }, model: "cuboidTargets",
                  target: "volume-entry-time", begins: [] },
                { tag: "cuboid resize", hit: { editorKind: "resize", editorAxis: "y" }, model: "cuboidTargets",
                  target: "volume-entry-time", begins: [["beginCuboidInteraction", "resize", "y", 60, 70]] },
                { tag: "custom vertex", hit: { editorKind: "custom-vertex", vertexIndex: 3 },
                  model: "customVolumeTargets", target: "custom-volume-entry-time",
                  begins: [["beginCustomInteraction", "custom-vertex", 3, 60, 70]] },
                { tag: "pose rotation", hit: { editorKind: "pose-rotate", editorAxis: "yaw" }, model: "poseTargets",
                  target: "pose-target", begins: [["beginPoseInteraction", "pose-rotate", "yaw", 60, 70]] }
            ]
        }

        function test_aTargetPressSelectsItsKindAndBeginsItsDrag(data) {
            viewport.hit = tagged(data.hit.editorKind, data.hit)
            mousePress(area, 60, 70)
            compare(viewport.controller[data.model].callsOf("selectTarget"), [[2]])
            compare(viewport.controller.evaluationTargetId, data.target)
            compare(viewport.calls.filter(call => call[0].startsWith("begin") && call[0] !== "beginViewRotation"),
                    data.begins)
            verify(viewport.cuboidPointerCaptured)
            mouseMove(area, 80, 70, -1, Qt.LeftButton)
            compare(viewport.callsOf("updateViewRotation"), [])
            mouseRelease(area, 80, 70)
            verify(!viewport.cuboidPointerCaptured)
            compare(viewport.callsOf("endCuboidInteraction").length, 1)
            compare(viewport.callsOf("endCustomInteraction").length, 1)
            compare(viewport.callsOf("endPoseInteraction").length, 1)
        }

        function test_aPlaneTileSetsThePlane() {
            viewport.hit = tagged("custom-plane", { planeChoice: "yz" })
            mousePress(area, 60, 70)
            compare(viewport.controller.customVolumeTargets.callsOf("setPlane"), [[2, "yz"]])
            mouseRelease(area, 60, 70)
        }

        function test_anActiveDragStepsInsteadOfTurning() {
            viewport.hit = tagged("move", { editorAxis: "x" })
            mousePress(area, 60, 70)
            mouseMove(area, 90, 75, -1, Qt.LeftButton)
            compare(viewport.callsOf("updateCuboidInteraction"), [[90, 75]])
            compare(viewport.callsOf("updateViewRotation"), [])
            mouseRelease(area, 90, 75)
        }

        function test_whileASearchRunsATargetPressTurnsTheCamera() {
            viewport.controller.running = true
            viewport.hit = tagged("resize", { editorAxis: "x" })
            mousePress(area, 60, 70)
            verify(!viewport.cuboidPointerCaptured)
            mouseMove(area, 70, 70, -1, Qt.LeftButton)
            mouseRelease(area, 70, 70)
            compare(viewport.controller.cuboidTargets.callsOf("selectTarget"), [])
            compare(viewport.controller.evaluationTargetId, "velocity")
            compare(viewport.callsOf("updateViewRotation"), [[10, 0]])
        }

        function test_aModelWithoutTagsIsNoTarget() {
            viewport.hit = { objectName: "trackVisualModel" }
            mousePress(area, 60, 70)
            verify(!viewport.cuboidPointerCaptured)
            mouseRelease(area, 60, 70)
        }

        function test_theWheelZoomsAndACancelEndsEveryDrag() {
            mouseWheel(area, 60, 70, 0, 120)
            compare(viewport.callsOf("zoomOrbit"), [[120]])
            viewport.hit = tagged("move", { editorAxis: "x" })
            mousePress(area, 60, 70)
            verify(viewport.cuboidDragActive)
            area.canceled()
            verify(!viewport.cuboidDragActive)
            verify(!viewport.cuboidPointerCaptured)
            compare(viewport.callsOf("endPoseInteraction").length, 1)
            mouseRelease(area, 60, 70)
        }

        function test_keysGoToTheViewport() {
            area.forceActiveFocus()
            keyPress(Qt.Key_A)
            keyRelease(Qt.Key_A)
            compare(viewport.callsOf("handleViewportKey"), [[Qt.Key_A, true], [Qt.Key_A, false]])
        }
    }
}

import QtQuick

// The pointer and keyboard of the race viewport. A left press adds a vertex
// to the custom volume being drawn, recalls a whiteboard board's view, grabs
// a target editor's handle, or else lets a drag turn the camera. The wheel
// zooms; keys go to the camera, then to manual driving.
MouseArea {
    id: area

    // The race viewport: its camera, drag and whiteboard functions and the
    // views it picks in.
    required property QtObject viewport

    readonly property var controller: viewport.controller
    readonly property var viewer: viewport.viewer
    property real previousX: 0
    property real previousY: 0

    acceptedButtons: Qt.LeftButton
    hoverEnabled: true
    activeFocusOnTab: true

    Accessible.role: Accessible.Canvas
    Accessible.name: qsTr("Race preview")
    Accessible.focusable: true

    function takesKeyboard() {
        return viewer.manualDriving === true || viewer.takeOverOnInput === true || viewport.freeCamera
    }

    function addDrawingVertex(x, y) {
        const point = viewport.customPlanePoint(x, y)
        controller.customVolumeTargets.addVertexWorld(point.x, point.y, point.z)
    }

    // True when the press recalled a board's view.
    function recallBoardView(x, y) {
        if (typeof viewport.whiteboardPlaneFocusEnabled !== "function" || !viewport.whiteboardPlaneFocusEnabled())
            return false
        const planes = viewport.whiteboardPlanesView
        if (!planes)
            return false
        const boardIndex = planes.pickBoard(x, y)
        const whiteboard = viewer.whiteboard
        // A board of another map is refused: the press goes on to the targets.
        if (boardIndex < 0 || !whiteboard.selectBoard(boardIndex))
            return false
        viewport.restoreWhiteboardView(whiteboard.boards[boardIndex])
        return true
    }

    // True when the press hit a target editor's model.
    function pressTarget(x, y) {
        const hit = viewport.editorPickView.pick(x, y).objectHit
        if (!hit || hit.targetIndex === undefined || controller.running)
            return false
        const kind = hit.editorKind
        if (kind.startsWith("pose-")) {
            controller.poseTargets.selectTarget(hit.targetIndex)
            controller.evaluationTargetId = "pose-target"
            viewport.beginPoseInteraction(kind, hit.editorAxis, x, y)
        } else if (kind.startsWith("custom-")) {
            controller.customVolumeTargets.selectTarget(hit.targetIndex)
            controller.evaluationTargetId = "custom-volume-entry-time"
            if (kind === "custom-plane")
                controller.customVolumeTargets.setPlane(hit.targetIndex, hit.planeChoice)
            viewport.beginCustomInteraction(kind, hit.vertexIndex, x, y)
        } else {
            controller.cuboidTargets.selectTarget(hit.targetIndex)
            controller.evaluationTargetId = "volume-entry-time"
        }
        if (kind === "move" || kind === "resize")
            viewport.beginCuboidInteraction(kind, hit.editorAxis, x, y)
        return true
    }

    function endInteractions() {
        viewport.endCuboidInteraction()
        viewport.endCustomInteraction()
        viewport.endPoseInteraction()
        viewport.cuboidPointerCaptured = false
    }

    onPressed: mouse => {
        if (takesKeyboard())
            forceActiveFocus()
        previousX = mouse.x
        previousY = mouse.y
        viewport.beginViewRotation()
        if (!controller)
            return
        if (controller.customVolumeDrawing) {
            addDrawingVertex(mouse.x, mouse.y)
            viewport.cuboidPointerCaptured = true
            return
        }
        if (recallBoardView(mouse.x, mouse.y) || pressTarget(mouse.x, mouse.y))
            viewport.cuboidPointerCaptured = true
    }

    onPositionChanged: mouse => {
        if (!(mouse.buttons & Qt.LeftButton))
            return
        if (viewport.cuboidDragActive)
            viewport.updateCuboidInteraction(mouse.x, mouse.y)
        else if (viewport.customVertexDragActive || viewport.customDepthDragActive)
            viewport.updateCustomInteraction(mouse.x, mouse.y)
        else if (viewport.poseDragActive)
            viewport.updatePoseInteraction(mouse.x, mouse.y)
        else if (viewport.cuboidPointerCaptured)
            return
        else {
            viewport.leaveExactWhiteboardView()
            viewport.updateViewRotation(mouse.x - previousX, mouse.y - previousY)
        }
        previousX = mouse.x
        previousY = mouse.y
    }

    onReleased: {
        endInteractions()
        if (takesKeyboard())
            forceActiveFocus()
    }

    onCanceled: endInteractions()

    onWheel: wheel => {
        if (viewport.zoomOrbit(wheel.angleDelta.y))
            wheel.accepted = true
    }

    Keys.priority: Keys.BeforeItem
    Keys.onPressed: event => viewport.handleViewportKey(event, true)
    Keys.onReleased: event => viewport.handleViewportKey(event, false)

    onActiveFocusChanged: {
        if (activeFocus)
            return
        if (viewer.manualDriving === true)
            viewport.releaseViewerInputs()
        viewport.releaseFreeMovement()
    }
}

import QtQuick

// The pointer and keyboard of the race viewport. A left press adds a vertex
// to the custom volume being drawn, recalls a whiteboard board's view, grabs
// a target editor's handle, or else lets a drag turn the camera. The wheel
// zooms; keys go to the camera, then to manual driving.
MouseArea {
    id: area

    // The race viewport: its camera, drag and whiteboard functions, the
    // views it picks in and the target kinds' handlers.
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

    // The kinds' press and drag handlers (TargetInteractions).
    readonly property list<QtObject> targetHandlers: viewport.targetInteractions
                                                     ? viewport.targetInteractions.handlers : []

    // The handler of the kind whose editor made the model, or null.
    function handlerFor(editorKind) {
        for (let i = 0; i < targetHandlers.length; ++i) {
            if (targetHandlers[i].takesHit(editorKind))
                return targetHandlers[i]
        }
        return null
    }

    // The handler whose drag is under way, or null.
    function draggingHandler() {
        for (let i = 0; i < targetHandlers.length; ++i) {
            if (targetHandlers[i].dragging)
                return targetHandlers[i]
        }
        return null
    }

    // True when the press hit a target editor's model.
    function pressTarget(x, y) {
        const hit = viewport.editorPickView.pick(x, y).objectHit
        if (!hit || hit.targetIndex === undefined || controller.running)
            return false
        const handler = handlerFor(String(hit.editorKind))
        if (handler)
            handler.press(hit, x, y)
        return true
    }

    function endInteractions() {
        for (let i = 0; i < targetHandlers.length; ++i)
            targetHandlers[i].endDrag()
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
        const dragging = draggingHandler()
        if (dragging)
            dragging.dragTo(mouse.x, mouse.y)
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

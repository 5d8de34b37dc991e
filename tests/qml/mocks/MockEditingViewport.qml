import QtQuick
import "qrc:/qt-project.org/imports/Quenwick/window" as Window

// The race viewport as its input area sees it: the views it picks in, the
// whiteboard views and the drag and camera functions, each call recorded,
// and the kinds' real press and drag handlers over it.
// `hit` is what a pick at any point returns; `board` the board plane under
// every point.
QtObject {
    id: viewport

    property var controller: null
    property var viewer: null
    property bool freeCamera: false
    property bool cuboidPointerCaptured: false
    property bool cuboidDragActive: false
    property bool customVertexDragActive: false
    property bool customDepthDragActive: false
    property bool poseDragActive: false
    property bool boardFocus: false
    property int board: -1
    property var hit: null
    property var calls: []

    readonly property QtObject targetInteractions: Window.TargetInteractions { viewport: viewport }

    readonly property var editorPickView: QtObject {
        function pick(x, y) { return { objectHit: viewport.hit } }
    }
    readonly property var whiteboardPlanesView: QtObject {
        function pickBoard(x, y) { return viewport.board }
    }

    function record(name, args) {
        calls = calls.concat([[name].concat(Array.prototype.slice.call(args))])
    }

    function callsOf(name) {
        return calls.filter(call => call[0] === name).map(call => call.slice(1))
    }

    function names() {
        return calls.map(call => call[0])
    }

    function customPlanePoint(x, y) { return Qt.vector3d(x, 0, y) }
    function whiteboardPlaneFocusEnabled() { return boardFocus }
    function restoreWhiteboardView(board) { record("restoreWhiteboardView", arguments) }
    function beginViewRotation() { record("beginViewRotation", arguments) }
    function updateViewRotation(dx, dy) { record("updateViewRotation", arguments) }
    function leaveExactWhiteboardView() { record("leaveExactWhiteboardView", arguments) }
    function zoomOrbit(delta) { record("zoomOrbit", arguments); return true }
    function beginCuboidInteraction(kind, axis, x, y) {
        record("beginCuboidInteraction", arguments)
        cuboidDragActive = true
        return true
    }
    function updateCuboidInteraction(x, y) { record("updateCuboidInteraction", arguments) }
    function endCuboidInteraction() { record("endCuboidInteraction", arguments); cuboidDragActive = false }
    function beginCustomInteraction(kind, index, x, y) { record("beginCustomInteraction", arguments); return false }
    function updateCustomInteraction(x, y) { record("updateCustomInteraction", arguments) }
    function endCustomInteraction() { record("endCustomInteraction", arguments) }
    function beginPoseInteraction(kind, axis, x, y) { record("beginPoseInteraction", arguments); return false }
    function updatePoseInteraction(x, y) { record("updatePoseInteraction", arguments) }
    function endPoseInteraction() { record("endPoseInteraction", arguments) }
    function handleViewportKey(event, active) { record("handleViewportKey", [event.key, active]) }
    function releaseViewerInputs() { record("releaseViewerInputs", arguments) }
    function releaseFreeMovement() { record("releaseFreeMovement", arguments) }
}

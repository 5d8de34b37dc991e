import QtQuick

// What a press and a drag on the pose editor's models do: select the pose,
// make it the search's target, and move or turn it about the handle's axis.
QtObject {
    required property QtObject viewport
    required property string evaluationTargetId
    required property string kindId

    readonly property bool dragging: viewport.poseDragActive

    function takesHit(editorKind) { return editorKind.startsWith("pose-") }

    function press(hit, x, y) {
        viewport.controller.targetModel(kindId).selectTarget(hit.targetIndex)
        viewport.controller.evaluationTargetId = evaluationTargetId
        viewport.beginPoseInteraction(hit.editorKind, hit.editorAxis, x, y)
    }

    function dragTo(x, y) { viewport.updatePoseInteraction(x, y) }
    function endDrag() { viewport.endPoseInteraction() }
}

import QtQuick

// What a press and a drag on the cuboid editor's models do: select the box,
// make the cuboids the search's target, and move or resize along the
// handle's axis with the viewport's drag arithmetic.
QtObject {
    required property QtObject viewport
    required property string evaluationTargetId
    required property string kindId

    readonly property bool dragging: viewport.cuboidDragActive

    function takesHit(editorKind) {
        return editorKind === "select" || editorKind === "move" || editorKind === "resize"
    }

    function press(hit, x, y) {
        viewport.controller.targetModel(kindId).selectTarget(hit.targetIndex)
        viewport.controller.evaluationTargetId = evaluationTargetId
        if (hit.editorKind === "move" || hit.editorKind === "resize")
            viewport.beginCuboidInteraction(hit.editorKind, hit.editorAxis, x, y)
    }

    function dragTo(x, y) { viewport.updateCuboidInteraction(x, y) }
    function endDrag() { viewport.endCuboidInteraction() }
}

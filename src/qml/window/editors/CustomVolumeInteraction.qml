import QtQuick

// What a press and a drag on the custom volume editor's models do: select
// the volume, make it the search's target, pick its plane from a tile, and
// drag a vertex on the plane or the depth along its normal.
QtObject {
    required property QtObject viewport
    required property string evaluationTargetId
    required property string kindId

    readonly property bool dragging: viewport.customVertexDragActive || viewport.customDepthDragActive

    function takesHit(editorKind) { return editorKind.startsWith("custom-") }

    function press(hit, x, y) {
        const volumes = viewport.controller.targetModel(kindId)
        volumes.selectTarget(hit.targetIndex)
        viewport.controller.evaluationTargetId = evaluationTargetId
        if (hit.editorKind === "custom-plane")
            volumes.setPlane(hit.targetIndex, hit.planeChoice)
        viewport.beginCustomInteraction(hit.editorKind, hit.vertexIndex, x, y)
    }

    function dragTo(x, y) { viewport.updateCustomInteraction(x, y) }
    function endDrag() { viewport.endCustomInteraction() }
}

import QtQuick
import Quenwick.Viewer

// What a press and a drag on each kind's editor do: one object per kind of
// target, made from the kind's interaction file. Each has `takesHit`,
// `press`, `dragging`, `dragTo` and `endDrag`.
QtObject {
    id: interactions

    // The race viewport the handlers edit through.
    required property QtObject viewport
    property list<QtObject> handlers

    Component.onCompleted: {
        const made = []
        for (const kind of TargetKinds.kinds) {
            const component = Qt.createComponent(kind.interactionSource)
            if (component.status !== Component.Ready) {
                console.error("Target kind " + kind.id + ": " + component.errorString())
                continue
            }
            made.push(component.createObject(interactions, {
                viewport: interactions.viewport,
                evaluationTargetId: kind.evaluationTargetId,
                kindId: kind.id
            }))
        }
        handlers = made
    }
}

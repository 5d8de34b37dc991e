import QtQuick
import QtQuick3D
import Quenwick.Viewer

// One editor scene per kind of target, for one view. Each scene is named
// `placement` + the kind's scene name and is given the viewport.
Repeater3D {
    id: scenes

    // The race viewport the editors read their controller and rig from.
    required property QtObject viewport
    required property string placement
    property bool interactive: false
    property bool shown: true

    model: TargetKinds.kinds

    delegate: Loader3D {
        required property int index
        readonly property var kind: TargetKinds.kinds[index]

        source: kind.editorSource
        onLoaded: {
            item.objectName = scenes.placement + kind.sceneName
            item.viewport = scenes.viewport
            item.interactive = Qt.binding(() => scenes.interactive)
            item.visible = Qt.binding(() => scenes.shown)
        }
    }
}

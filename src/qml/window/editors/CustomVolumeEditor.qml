import QtQuick
import QtQuick3D
import Quenwick.Viewer

// Every custom volume as its extruded polygon; the active one shows its
// vertices, a depth handle and three tiles that choose its plane, or while
// drawing the plane the vertices land on. Its models stand in world
// coordinates. The tiles and handles stay while a search runs: the input
// area refuses presses on targets then.
Node {
    id: scene

    // When true the editor models are pickable.
    property bool interactive: false
    // A hidden scene offers nothing to pick.
    readonly property bool picking: interactive && visible
    // The race viewport: its controller, viewer and orbit distance.
    property var viewport: null

    readonly property var controller: viewport ? viewport.controller : null
    readonly property var targetModel: controller ? controller.customVolumeTargets : null
    readonly property bool mapLoaded: viewport !== null && viewport.viewer.loaded === true
    readonly property bool kindIsEvaluated: controller !== null
                                            && controller.evaluationTargetId === "custom-volume-entry-time"
    readonly property bool drawing: controller !== null && controller.customVolumeDrawing
    readonly property real orbitDistance: viewport ? viewport.orbitDistance : 38
    readonly property real vertexScale: Math.max(0.004, 0.00016 * orbitDistance)
    readonly property real depthScale: Math.max(0.005, 0.0002 * orbitDistance)

    readonly property RecordListModel planeChoices: RecordListModel {
        roles: ({ plane: "", tileName: "", offset: Qt.vector3d(0, 0, 0), tileScale: Qt.vector3d(0, 0, 0), tint: "white" })
        records: [
            { plane: "xy", tileName: "customVolumePlaneChoiceXY", offset: Qt.vector3d(-6, 3, 0),
              tileScale: Qt.vector3d(0.04, 0.04, 0.002), tint: "#e36d6d" },
            { plane: "xz", tileName: "customVolumePlaneChoiceXZ", offset: Qt.vector3d(0, 0, 0),
              tileScale: Qt.vector3d(0.04, 0.002, 0.04), tint: "#6ed47b" },
            { plane: "yz", tileName: "customVolumePlaneChoiceYZ", offset: Qt.vector3d(6, 3, 0),
              tileScale: Qt.vector3d(0.002, 0.04, 0.04), tint: "#669cf0" }
        ]
    }

    function drawingPlaneScale(plane) {
        if (plane === "xy")
            return Qt.vector3d(0.5, 0.5, 0.002)
        if (plane === "yz")
            return Qt.vector3d(0.002, 0.5, 0.5)
        return Qt.vector3d(0.5, 0.002, 0.5)
    }

    Repeater3D {
        // Rows by count, so an edit rebinds the delegates instead of rebuilding them.
        model: scene.targetModel ? scene.targetModel.count : 0

        delegate: Node {
            id: volume

            required property int index
            readonly property var entry: scene.targetModel ? scene.targetModel.targets[index] : undefined
            readonly property bool active: entry !== undefined && entry.selected === true && scene.kindIsEvaluated
            readonly property bool shown: entry !== undefined && scene.mapLoaded
            readonly property bool tilesShown: shown && active && !scene.drawing
            readonly property vector3d origin: entry ? entry.origin : Qt.vector3d(0, 0, 0)

            Model {
                readonly property int targetIndex: volume.index
                readonly property string editorKind: "custom-select"
                readonly property int vertexIndex: -1

                objectName: "customVolumeTargetModel"
                geometry: volume.entry ? volume.entry.geometry : null
                visible: volume.shown
                pickable: scene.picking && volume.shown
                castsShadows: false
                receivesShadows: false
                materials: EditorFlatMaterial {
                    bothFaces: true
                    diffuseColor: volume.active ? "#f2aa45" : "#ca7ccc"
                    opacity: volume.active ? 0.3 : 0.14
                }
            }

            Model {
                objectName: "customVolumeDrawingPlane"
                source: "#Cube"
                position: volume.origin
                scale: scene.drawingPlaneScale(volume.entry ? volume.entry.plane : "")
                visible: volume.shown && volume.active && scene.drawing
                pickable: false
                castsShadows: false
                receivesShadows: false
                materials: EditorFlatMaterial { bothFaces: true; diffuseColor: "#e6b75d"; opacity: 0.1 }
            }

            Repeater3D {
                model: scene.planeChoices

                delegate: Model {
                    required property string plane
                    required property string tileName
                    required property vector3d offset
                    required property vector3d tileScale
                    required property color tint
                    readonly property int targetIndex: volume.index
                    readonly property string editorKind: "custom-plane"
                    readonly property string planeChoice: plane
                    readonly property int vertexIndex: -1

                    objectName: tileName
                    source: "#Cube"
                    position: volume.origin.plus(offset)
                    scale: tileScale
                    visible: volume.tilesShown
                    pickable: scene.picking && volume.tilesShown
                    castsShadows: false
                    receivesShadows: false
                    materials: EditorFlatMaterial { diffuseColor: tint; opacity: 0.22 }
                }
            }

            Repeater3D {
                model: volume.entry ? volume.entry.vertices.length : 0

                delegate: Model {
                    required property int index
                    readonly property var vertex: volume.entry ? volume.entry.vertices[index] : undefined
                    readonly property int targetIndex: volume.index
                    readonly property string editorKind: "custom-vertex"
                    readonly property int vertexIndex: vertex ? vertex.index : -1

                    source: "#Sphere"
                    position: vertex ? vertex.world : Qt.vector3d(0, 0, 0)
                    scale: Qt.vector3d(scene.vertexScale, scene.vertexScale, scene.vertexScale)
                    visible: volume.shown && volume.active
                    pickable: scene.picking && visible
                    castsShadows: false
                    receivesShadows: false
                    materials: EditorFlatMaterial { diffuseColor: "#ffd06a" }
                }
            }

            Model {
                readonly property int targetIndex: volume.index
                readonly property string editorKind: "custom-depth"
                readonly property int vertexIndex: -1

                objectName: "customVolumeDepthHandle"
                source: "#Cube"
                position: volume.entry ? volume.entry.depthHandle : Qt.vector3d(0, 0, 0)
                scale: Qt.vector3d(scene.depthScale, scene.depthScale, scene.depthScale)
                visible: volume.tilesShown
                pickable: scene.picking && volume.tilesShown
                castsShadows: false
                receivesShadows: false
                materials: EditorFlatMaterial { diffuseColor: "#fff0a6" }
            }
        }
    }
}

import QtQuick
import QtQuick3D
import Quenwick.Viewer

// Every cuboid target as a translucent box; the active one carries a move bar
// and a resize cube on the positive side of each axis. It draws and tags; the
// viewport's input area reads the tags and edits the model.
Node {
    id: scene

    // When true the editor models are pickable.
    property bool interactive: false
    // A hidden scene offers nothing to pick.
    readonly property bool picking: interactive && visible
    // The race viewport: its controller and orbit distance.
    property var viewport: null

    readonly property var controller: viewport ? viewport.controller : null
    readonly property bool kindIsEvaluated: controller !== null && controller.evaluationTargetId === "volume-entry-time"
    readonly property bool searchRunning: controller !== null && controller.running
    readonly property real orbitDistance: viewport ? viewport.orbitDistance : 38
    // Handles grow with the orbit distance, so they keep their size on screen.
    readonly property real barLength: Math.max(1.6, 0.055 * orbitDistance)
    readonly property real thickness: Math.max(0.12, 0.005 * orbitDistance)
    readonly property real handleSize: Math.max(0.34, 0.014 * orbitDistance)

    readonly property RecordListModel axes: RecordListModel {
        roles: ({ axis: "", unit: Qt.vector3d(0, 0, 0), barColor: "white", handleColor: "white", handleName: "" })
        records: [
            { axis: "x", unit: Qt.vector3d(1, 0, 0), barColor: "#e55353", handleColor: "#ff7770", handleName: "cuboidResizeHandleX" },
            { axis: "y", unit: Qt.vector3d(0, 1, 0), barColor: "#62c96b", handleColor: "#87e58e", handleName: "cuboidResizeHandleY" },
            { axis: "z", unit: Qt.vector3d(0, 0, 1), barColor: "#4c86e8", handleColor: "#78a6ff", handleName: "cuboidResizeHandleZ" }
        ]
    }

    Repeater3D {
        model: scene.controller ? scene.controller.cuboidTargets : null

        delegate: Node {
            id: cuboid

            required property int index
            required property vector3d targetCenter
            required property vector3d targetSize
            required property bool targetSelected

            readonly property bool active: targetSelected && scene.kindIsEvaluated
            readonly property bool handlesShown: active && !scene.searchRunning

            position: targetCenter

            Model {
                readonly property int targetIndex: cuboid.index
                readonly property string editorKind: "select"
                readonly property string editorAxis: ""

                objectName: "cuboidTargetModel"
                source: "#Cube"
                scale: cuboid.targetSize.times(0.01)
                pickable: scene.picking
                castsShadows: false
                receivesShadows: false
                materials: EditorFlatMaterial {
                    bothFaces: true
                    diffuseColor: cuboid.active ? "#35d978" : "#55a7d8"
                    opacity: cuboid.active ? 0.27 : 0.13
                }
            }

            Node {
                visible: cuboid.handlesShown

                Repeater3D {
                    model: scene.axes

                    delegate: Node {
                        id: axisHandles

                        required property string axis
                        required property vector3d unit
                        required property color barColor
                        required property color handleColor
                        required property string handleName
                        // Half the box along this axis: where the bar starts.
                        readonly property real halfExtent: cuboid.targetSize.dotProduct(unit) / 2

                        Model {
                            readonly property int targetIndex: cuboid.index
                            readonly property string editorKind: "move"
                            readonly property string editorAxis: axisHandles.axis

                            source: "#Cube"
                            position: axisHandles.unit.times(axisHandles.halfExtent + scene.barLength / 2)
                            // The bar's length on its axis, its thickness on the other two.
                            scale: axisHandles.unit.times(scene.barLength - scene.thickness)
                                .plus(Qt.vector3d(scene.thickness, scene.thickness, scene.thickness)).times(0.01)
                            pickable: scene.picking && cuboid.handlesShown
                            castsShadows: false
                            receivesShadows: false
                            materials: EditorFlatMaterial { diffuseColor: axisHandles.barColor }
                        }

                        Model {
                            readonly property int targetIndex: cuboid.index
                            readonly property string editorKind: "resize"
                            readonly property string editorAxis: axisHandles.axis

                            objectName: axisHandles.handleName
                            source: "#Cube"
                            position: axisHandles.unit.times(axisHandles.halfExtent + scene.barLength)
                            scale: Qt.vector3d(scene.handleSize, scene.handleSize, scene.handleSize).times(0.01)
                            pickable: scene.picking && cuboid.handlesShown
                            castsShadows: false
                            receivesShadows: false
                            materials: EditorFlatMaterial { diffuseColor: axisHandles.handleColor }
                        }
                    }
                }
            }
        }
    }
}

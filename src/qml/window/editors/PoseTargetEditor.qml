import QtQuick
import QtQuick3D
import Quenwick.Viewer

// Every pose target as the car's collision ellipsoids in the target
// orientation; the active pose carries world-aligned move bars on the
// positive axes and rotation spheres on the negative ones.
Node {
    id: scene

    // When true the editor models are pickable.
    property bool interactive: false
    // A hidden scene offers nothing to pick.
    readonly property bool picking: interactive && visible
    // The race viewport: its controller, viewer and orbit distance.
    property var viewport: null

    readonly property var controller: viewport ? viewport.controller : null
    readonly property var viewer: viewport ? viewport.viewer : null
    readonly property var targetModel: controller ? controller.poseTargets : null
    readonly property bool mapLoaded: viewer !== null && viewer.loaded === true
    readonly property bool kindIsEvaluated: controller !== null && controller.evaluationTargetId === "pose-target"
    readonly property bool searchRunning: controller !== null && controller.running
    readonly property real orbitDistance: viewport ? viewport.orbitDistance : 38
    readonly property real barLength: Math.max(1.8, 0.05 * orbitDistance)
    readonly property real thickness: Math.max(0.12, 0.004 * orbitDistance)
    readonly property real rotationHandleSize: Math.max(0.5, 0.018 * orbitDistance)

    // Bars start clear of the car's body on each axis.
    readonly property RecordListModel moveHandles: RecordListModel {
        roles: ({ axis: "", unit: Qt.vector3d(0, 0, 0), start: 0, tint: "white" })
        records: [
            { axis: "x", unit: Qt.vector3d(1, 0, 0), start: 1.6, tint: "#e36d6d" },
            { axis: "y", unit: Qt.vector3d(0, 1, 0), start: 1.1, tint: "#6ed47b" },
            { axis: "z", unit: Qt.vector3d(0, 0, 1), start: 3.2, tint: "#669cf0" }
        ]
    }
    // Each sphere sits on the axis its angle turns about.
    readonly property RecordListModel rotationHandles: RecordListModel {
        roles: ({ axis: "", spot: Qt.vector3d(0, 0, 0), tint: "white" })
        records: [
            { axis: "roll", spot: Qt.vector3d(-2.3, 0, 0), tint: "#ffadad" },
            { axis: "pitch", spot: Qt.vector3d(0, -1.8, 0), tint: "#a9efb2" },
            { axis: "yaw", spot: Qt.vector3d(0, 0, -3.9), tint: "#a8c7ff" }
        ]
    }

    Repeater3D {
        // Rows by count, so an edit rebinds the delegates instead of rebuilding them.
        model: scene.targetModel ? scene.targetModel.count : 0

        delegate: Node {
            id: pose

            required property int index
            readonly property var entry: scene.targetModel ? scene.targetModel.targets[index] : undefined
            readonly property bool active: entry !== undefined && entry.selected === true && scene.kindIsEvaluated
            readonly property bool shown: entry !== undefined && scene.mapLoaded
            readonly property bool handlesShown: shown && active && !scene.searchRunning

            position: entry ? entry.position : Qt.vector3d(0, 0, 0)
            visible: shown

            Node {
                rotation: pose.entry ? pose.entry.rotation : Qt.quaternion(1, 0, 0, 0)

                Repeater3D {
                    model: scene.viewer ? scene.viewer.carEllipsoids.length : 0

                    delegate: Node {
                        id: ellipsoid

                        required property int index
                        readonly property var part: scene.viewer ? scene.viewer.carEllipsoids[index] : undefined

                        position: part ? part.position : Qt.vector3d(0, 0, 0)
                        rotation: part ? part.rotation : Qt.quaternion(1, 0, 0, 0)
                        scale: part ? part.radii : Qt.vector3d(1, 1, 1)

                        Model {
                            readonly property int targetIndex: pose.index
                            readonly property string editorKind: "pose-select"
                            readonly property string editorAxis: ""

                            objectName: "poseTargetCarModel"
                            geometry: scene.viewer ? scene.viewer.ellipsoidFilledGeometry : null
                            pickable: scene.picking && pose.shown
                            castsShadows: false
                            receivesShadows: false
                            materials: EditorFlatMaterial {
                                bothFaces: true
                                diffuseColor: pose.active ? "#f2aa45" : "#65a7d8"
                                opacity: pose.active ? 0.82 : 0.36
                            }
                        }
                    }
                }
            }

            // Not rotated: the handles stay on the world axes.
            Node {
                visible: pose.handlesShown

                Repeater3D {
                    model: scene.moveHandles

                    delegate: Model {
                        required property string axis
                        required property vector3d unit
                        required property real start
                        required property color tint
                        readonly property int targetIndex: pose.index
                        readonly property string editorKind: "pose-move"
                        readonly property string editorAxis: axis

                        objectName: "poseTargetMoveHandle"
                        source: "#Cube"
                        position: unit.times(start + scene.barLength / 2)
                        scale: unit.times(scene.barLength - scene.thickness)
                            .plus(Qt.vector3d(scene.thickness, scene.thickness, scene.thickness)).times(0.01)
                        pickable: scene.picking && pose.handlesShown
                        castsShadows: false
                        receivesShadows: false
                        materials: EditorFlatMaterial { diffuseColor: tint }
                    }
                }

                Repeater3D {
                    model: scene.rotationHandles

                    delegate: Model {
                        required property string axis
                        required property vector3d spot
                        required property color tint
                        readonly property int targetIndex: pose.index
                        readonly property string editorKind: "pose-rotate"
                        readonly property string editorAxis: axis

                        objectName: "poseTargetRotationHandle"
                        source: "#Sphere"
                        position: spot
                        scale: Qt.vector3d(scene.rotationHandleSize, scene.rotationHandleSize,
                                           scene.rotationHandleSize).times(0.01)
                        pickable: scene.picking && pose.handlesShown
                        castsShadows: false
                        receivesShadows: false
                        materials: EditorFlatMaterial { diffuseColor: tint }
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick3D
import Quenwick.Viewer

// Drawn over the ray-traced picture and in front of the map: the
// trajectories and the target editors, unlit, through a camera that repeats
// the raster camera's rig, so that a point falls on the pixel where the
// raster view would draw it. Visible only when it has something to draw.
View3D {
    id: overlay
    objectName: "rayTracingTrajectoryOverlay"

    required property QtObject viewer
    property var controller: null
    // The viewport with the camera rig, and the raster view's camera.
    required property QtObject rig
    required property QtObject referenceCamera
    property bool rayTracingEnabled: false

    readonly property bool drawTargetsThroughBlocks: !!controller && controller.drawTargetsThroughBlocks === true
    readonly property bool hasTargets: !!controller
        && TargetKinds.kinds.some(kind => {
            const targets = controller.targetModel(kind.id)
            return !!targets && targets.count > 0
        })
    // The target editors are drawn here, in front of the blocks, in the
    // ray-traced mode and when asked to show targets through blocks.
    readonly property bool editorsShown: rayTracingEnabled || drawTargetsThroughBlocks

    visible: (rayTracingEnabled && viewer.trajectoryCount > 0) || (editorsShown && hasTargets)
    camera: rayTracingOverlayCamera

    environment: SceneEnvironment {
        backgroundMode: SceneEnvironment.Transparent
        antialiasingMode: SceneEnvironment.MSAA
        antialiasingQuality: SceneEnvironment.Medium
    }

    Node {
        objectName: "rayTracingOverlayRigOuterNode"
        position: overlay.rig.carCameraActive ? overlay.viewer.carCameraPosition
            : overlay.rig.freeCamera ? overlay.rig.freeCameraPosition
            : overlay.rig.cameraTarget
        rotation: overlay.rig.carCameraActive ? overlay.viewer.carCameraRotation : Qt.quaternion(1, 0, 0, 0)

        Node {
            objectName: "rayTracingOverlayRigInnerNode"
            eulerRotation: overlay.rig.carCameraActive ? Qt.vector3d(0, 0, 0)
                                                       : Qt.vector3d(overlay.rig.orbitPitch, overlay.rig.orbitYaw, 0)

            PerspectiveCamera {
                id: rayTracingOverlayCamera
                objectName: "rayTracingOverlayCamera"

                readonly property vector2d clipPlanes:
                    overlay.viewer.cameraClipPlanes(scenePosition, overlay.referenceCamera.clipDistance)

                z: overlay.rig.carCameraActive || overlay.rig.freeCamera ? 0 : overlay.rig.orbitDistance
                fieldOfView: overlay.referenceCamera.fieldOfView
                fieldOfViewOrientation: PerspectiveCamera.Vertical
                clipNear: clipPlanes.x
                clipFar: clipPlanes.y
            }
        }
    }

    // Unlike the raster trajectories these do not wait for a loaded map.
    Repeater3D {
        model: TrajectoryPathList { paths: overlay.viewer.trajectoryPaths }

        delegate: Model {
            required property Geometry pathGeometry
            required property bool pathShown
            required property color pathColor
            required property real pathOpacity

            objectName: "rayTracingTrajectoryPathModel"
            geometry: pathGeometry
            visible: overlay.rayTracingEnabled && pathShown
            castsShadows: false
            receivesShadows: false
            materials: DefaultMaterial {
                lighting: DefaultMaterial.NoLighting
                diffuseColor: pathColor
                opacity: pathOpacity
                cullMode: Material.NoCulling
            }
        }
    }

    // The target editor scenes go here, one per kind, interactive and
    // visible while `editorsShown`.
}

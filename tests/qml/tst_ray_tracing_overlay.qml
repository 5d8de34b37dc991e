import QtQuick
import QtTest
import Quenwick
import "mocks"

// The overlay drawn over the ray-traced picture: when it shows, which
// trajectories it draws, and its camera rig, the raster camera's twin.
// A window test: Qt Quick 3D renders under Xvfb with software GL.
Item {
    id: scene
    width: 400
    height: 300

    Component {
        id: viewerComponent
        MockViewportViewer {}
    }
    Component {
        id: targetsComponent
        QtObject { property int count: 0 }
    }
    Component {
        id: controllerComponent
        QtObject {
            property bool drawTargetsThroughBlocks: false
            property var cuboidTargets: null
            property var customVolumeTargets: null
            property var poseTargets: null
            function targetModel(kindId) {
                return { "cuboid": cuboidTargets, "custom-volume": customVolumeTargets, "pose": poseTargets }[kindId]
            }
        }
    }
    Component {
        id: rigComponent
        QtObject {
            property bool carCameraActive: false
            property bool freeCamera: false
            property vector3d freeCameraPosition: Qt.vector3d(0, 0, 0)
            property vector3d cameraTarget: Qt.vector3d(3, 1, -2)
            property real orbitYaw: 30
            property real orbitPitch: -20
            property real orbitDistance: 12
        }
    }
    Component {
        id: overlayComponent
        RayTracingTrajectoryOverlay {
            anchors.fill: parent
            referenceCamera: QtObject {
                property real clipDistance: 12
                property real fieldOfView: 48
            }
        }
    }

    QuenwickTestCase {
        name: "RayTracingTrajectoryOverlay"

        function makeOverlay(properties) {
            const controller = controllerComponent.createObject(scene, {
                cuboidTargets: targetsComponent.createObject(scene),
                customVolumeTargets: targetsComponent.createObject(scene),
                poseTargets: targetsComponent.createObject(scene)
            })
            return createTemporaryObject(overlayComponent, scene, Object.assign({
                viewer: viewerComponent.createObject(scene),
                controller: controller,
                rig: rigComponent.createObject(scene)
            }, properties || {}))
        }

        function sceneNodes(view, name) {
            const found = []
            const visit = node => {
                if (node.objectName === name)
                    found.push(node)
                for (let index = 0; index < node.children.length; ++index)
                    visit(node.children[index])
            }
            visit(view.scene)
            return found
        }

        function test_visibility_data() {
            return [
                { tag: "ray traced, nothing to draw", rt: true, trajectories: 0, cuboids: 0, poses: 0, through: false, shown: false },
                { tag: "ray traced, one cuboid", rt: true, trajectories: 0, cuboids: 1, poses: 0, through: false, shown: true },
                { tag: "ray traced, one trajectory", rt: true, trajectories: 1, cuboids: 0, poses: 0, through: false, shown: true },
                { tag: "raster, through blocks, no target", rt: false, trajectories: 1, cuboids: 0, poses: 0, through: true, shown: false },
                { tag: "raster, through blocks, one pose", rt: false, trajectories: 0, cuboids: 0, poses: 1, through: true, shown: true },
                { tag: "raster, targets behind blocks", rt: false, trajectories: 1, cuboids: 1, poses: 1, through: false, shown: false }
            ]
        }

        function test_visibility(data) {
            const overlay = makeOverlay({ rayTracingEnabled: data.rt })
            overlay.controller.drawTargetsThroughBlocks = data.through
            overlay.controller.cuboidTargets.count = data.cuboids
            overlay.controller.poseTargets.count = data.poses
            const paths = []
            for (let index = 0; index < data.trajectories; ++index)
                paths.push({ geometry: null, color: "#ff8a3d", opacity: 1 })
            overlay.viewer.trajectoryPaths = paths
            compare(overlay.visible, data.shown)
        }

        function test_trajectoriesFollowTheirVisibleKey() {
            const overlay = makeOverlay({ rayTracingEnabled: true })
            overlay.viewer.trajectoryPaths = [
                { geometry: null, color: "#ff8a3d", opacity: 1, visible: false },
                { geometry: null, color: "#3d8aff", opacity: 0.5 }
            ]
            const models = sceneNodes(overlay, "rayTracingTrajectoryPathModel")
            compare(models.length, 2)
            verify(!models[0].visible)
            verify(models[1].visible)
            // Not loaded: unlike the raster view the overlay does not wait.
            verify(!overlay.viewer.loaded)
            overlay.rayTracingEnabled = false
            verify(!models[1].visible)
        }

        function test_cameraRepeatsTheRasterRig() {
            const overlay = makeOverlay({ rayTracingEnabled: true })
            const camera = sceneNodes(overlay, "rayTracingOverlayCamera")[0]
            verify(camera)
            compare(camera.fieldOfView, 48)
            compare(camera.z, 12)
            compare(camera.clipNear, 0.05)
            compare(camera.clipFar, 5000)
            const outer = sceneNodes(overlay, "rayTracingOverlayRigOuterNode")[0]
            compare(outer.position, Qt.vector3d(3, 1, -2))
            const inner = sceneNodes(overlay, "rayTracingOverlayRigInnerNode")[0]
            verify(Math.abs(inner.eulerRotation.x + 20) < 1e-4 && Math.abs(inner.eulerRotation.y - 30) < 1e-4)

            overlay.rig.freeCamera = true
            overlay.rig.freeCameraPosition = Qt.vector3d(-5, 4, 9)
            compare(outer.position, Qt.vector3d(-5, 4, 9))
            compare(camera.z, 0)

            overlay.rig.carCameraActive = true
            compare(outer.position, overlay.viewer.carCameraPosition)
            compare(inner.eulerRotation, Qt.vector3d(0, 0, 0))
        }
    }
}

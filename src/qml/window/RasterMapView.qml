import QtQuick
import QtQuick3D
import Quenwick.Viewer

// The rasterised race scene: the map in the window's render mode, every
// run's car, the trajectories, under a day sky. Its camera `viewCamera`
// follows the viewport's rig and is the one the other views copy.
View3D {
    id: view
    objectName: "rasterMapView"

    required property QtObject viewer
    // The viewport with the camera rig.
    required property QtObject rig
    property string mapRenderMode: "textured"
    property var runColor: function(index) { return "#ff8a3d" }

    readonly property bool wireframe: mapRenderMode === "wireframe"
    readonly property bool trackModelMode: mapRenderMode === "neutral" || mapRenderMode === "collision"
    // The map's meshes in their class's debug colour: road, grass, concrete
    // and checkpoints apart at a glance, which the collision surfaces, all
    // coloured by their slope, cannot show on a flat map.
    readonly property bool materialDebug: mapRenderMode === "material-debug"

    camera: viewCamera

    environment: SceneEnvironment {
        objectName: "mapEnvironment"
        backgroundMode: SceneEnvironment.SkyBox
        // The sky prefiltered ahead of time: filtering the picture at run
        // time holds the first frame for minutes on a software renderer.
        lightProbe: Texture {
            objectName: "daySkyTexture"
            source: "qrc:/environment/day_sky_probe.ktx"
            mappingMode: Texture.LightProbe
        }
        probeExposure: 1.0
        skyboxBlurAmount: 0.0
        antialiasingMode: SceneEnvironment.MSAA
        antialiasingQuality: SceneEnvironment.Medium
        tonemapMode: SceneEnvironment.TonemapModeAces
    }

    Node {
        objectName: "cameraRigOuterNode"
        position: view.rig.carCameraActive ? view.viewer.carCameraPosition
            : view.rig.freeCamera ? view.rig.freeCameraPosition
            : view.rig.cameraTarget
        rotation: view.rig.carCameraActive ? view.viewer.carCameraRotation : Qt.quaternion(1, 0, 0, 0)

        Node {
            objectName: "cameraRigInnerNode"
            eulerRotation: view.rig.carCameraActive ? Qt.vector3d(0, 0, 0)
                                                    : Qt.vector3d(view.rig.orbitPitch, view.rig.orbitYaw, 0)

            PerspectiveCamera {
                id: viewCamera
                objectName: "viewCamera"

                readonly property real clipDistance: view.rig.carCameraActive
                    ? view.viewer.carCameraTarget.minus(view.viewer.carCameraPosition).length()
                    : view.rig.orbitDistance
                // The far plane reaches the whole map; the near plane grows
                // with the distance to the target, for depth precision.
                readonly property vector2d clipPlanes: view.viewer.cameraClipPlanes(scenePosition, clipDistance)

                z: view.rig.carCameraActive || view.rig.freeCamera ? 0 : view.rig.orbitDistance
                fieldOfView: view.rig.carCameraActive ? view.viewer.carCameraFieldOfView : view.rig.cameraFieldOfView
                fieldOfViewOrientation: PerspectiveCamera.Vertical
                clipNear: clipPlanes.x
                clipFar: clipPlanes.y
            }
        }
    }

    DirectionalLight {
        objectName: "mainMapLight"
        eulerRotation: Qt.vector3d(-52, -32, 0)
        brightness: 1.2
        color: "#fff3d7"
        castsShadow: false
    }

    DirectionalLight {
        objectName: "fillMapLight"
        eulerRotation: Qt.vector3d(-20, 145, 0)
        brightness: 0.35
        color: "#b9dbf2"
        castsShadow: false
    }

    // Counts the cache's changes: a new list of as many materials changes
    // no count, yet every batch must take its new entry.
    property int materialCacheRevision: 0

    Instantiator {
        id: visualMaterialCache
        model: RecordListModel {
            roles: ({ vertexColors: false, emission: 0, textureSource: "", roughness: 0, metalness: 0,
                      debugColor: "#ff38df" })
            records: view.viewer.visualMaterials.map(material => ({
                vertexColors: material.vertexColors, emission: material.emissiveStrength,
                textureSource: material.baseTexture, roughness: material.roughness, metalness: material.metalness,
                debugColor: material.debugColor
            }))
        }
        delegate: VisualMaterialEntry {}
        onObjectAdded: view.materialCacheRevision += 1
        onObjectRemoved: view.materialCacheRevision += 1
    }

    Repeater3D {
        model: RecordListModel {
            roles: ({ batchGeometry: null, materialBindingIndex: -1, defaultVisible: false })
            records: view.viewer.visualBatches.map(batch => ({
                batchGeometry: batch.geometry, materialBindingIndex: batch.materialBindingIndex,
                defaultVisible: batch.defaultVisible
            }))
        }

        delegate: Model {
            required property Geometry batchGeometry
            required property int materialBindingIndex
            required property bool defaultVisible
            readonly property int bindingIndex: materialBindingIndex

            readonly property var entry: view.materialCacheRevision >= 0 && bindingIndex >= 0
                                         && bindingIndex < visualMaterialCache.count
                                         ? visualMaterialCache.objectAt(bindingIndex) : null

            objectName: "trackVisualModel"
            geometry: batchGeometry
            castsShadows: false
            visible: view.viewer.loaded && (view.mapRenderMode === "textured" || view.materialDebug)
                     && defaultVisible
            materials: entry ? [view.materialDebug ? entry.debugMaterial : entry.material] : []
        }
    }

    Model {
        objectName: "trackFilledModel"
        geometry: view.viewer.loaded ? view.viewer.trackFilledGeometry : null
        visible: view.viewer.loaded && view.trackModelMode
        castsShadows: false
        receivesShadows: false
        materials: DefaultMaterial {
            lighting: DefaultMaterial.NoLighting
            vertexColorsEnabled: true
            diffuseColor: view.mapRenderMode === "neutral" ? "#aeb3af" : "#ffffff"
            cullMode: Material.BackFaceCulling
        }
    }

    // Alone in the wireframe mode; over the filled surfaces their edges,
    // lifted off them a little, which outline a road lying flat on flat
    // ground in the same slope colour.
    Model {
        objectName: "trackWireModel"
        geometry: view.viewer.loaded ? view.viewer.trackWireGeometry : null
        visible: view.viewer.loaded && (view.wireframe || view.trackModelMode)
        y: view.wireframe ? 0 : 0.02
        castsShadows: false
        receivesShadows: false
        materials: DefaultMaterial {
            lighting: DefaultMaterial.NoLighting
            diffuseColor: view.wireframe ? "#b8d9c7" : "#26302b"
            cullMode: Material.NoCulling
        }
    }

    Repeater3D {
        model: TrajectoryPathList { paths: view.viewer.trajectoryPaths }

        delegate: Model {
            required property Geometry pathGeometry
            required property bool pathShown
            required property color pathColor
            required property real pathOpacity

            objectName: "trajectoryPathModel"
            geometry: pathGeometry
            visible: view.viewer.loaded && pathShown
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

    Repeater3D {
        model: view.viewer.runCount

        delegate: CarEllipsoidSet {
            required property int index
            readonly property var pose: view.viewer.runPoses[index]

            objectName: "runCarRoot"
            viewer: view.viewer
            namePrefix: "runCar"
            position: pose ? pose.position : Qt.vector3d(0, 0, 0)
            rotation: pose ? pose.rotation : Qt.quaternion(1, 0, 0, 0)
            // The selected run's car is drawn once, by the selected car.
            visible: !(pose && pose.selected)
            wireframe: view.wireframe
            wireColor: view.runColor(index)
            filledGeometry: {
                const meshes = view.viewer.ellipsoidFilledGeometries
                return meshes.length > 0 ? meshes[index % meshes.length] : null
            }
        }
    }

    CarEllipsoidSet {
        objectName: "selectedRunCarRoot"
        viewer: view.viewer
        namePrefix: "selectedRunCar"
        position: view.viewer.carPosition
        rotation: view.viewer.carRotation
        // The internal car camera sits inside the car.
        visible: view.viewer.loaded && view.viewer.runCount > 0
                 && !(view.rig.carCameraActive && view.viewer.hideSelectedCar)
        wireframe: view.wireframe
        wireColor: view.runColor(view.viewer.selectedRunIndex)
        filledGeometry: view.viewer.selectedEllipsoidFilledGeometry
    }
}

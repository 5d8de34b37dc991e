import QtQuick
import QtQuick3D
import Quenwick.Viewer
import "WhiteboardPlaneMath.js" as PlaneMath

// The placed drawings of the loaded map as textured planes standing in the
// scene where they were drawn. A transparent 3D view of its own, stacked over
// the scene view; its camera copies the scene camera, so the planes line up.
View3D {
    id: view

    required property QtObject model
    required property vector3d cameraTarget
    required property vector3d cameraPosition
    required property bool freeCamera
    required property real orbitYaw
    required property real orbitPitch
    required property real orbitDistance
    property real fieldOfView: 55
    property int forcedBoardIndex: -1
    property int exactBoardIndex: -1
    property real contentTop: 52
    property bool exportMode: false
    readonly property var renderedBoards: model ? PlaneMath.renderedBoards(model.visibleBoards, model.boards,
                                                                             forcedBoardIndex, model.boardCount) : []

    function planeGeometry(board) {
        if (board.boardIndex === exactBoardIndex && PlaneMath.hasExactProjection(board))
            return exactPlaneGeometry(board)
        return PlaneMath.storedPlaneGeometry(board)
    }

    function exactPlaneGeometry(board) {
        return PlaneMath.exactPlaneGeometry(board, width, height, contentTop)
    }

    function planeModels() {
        const planes = []
        for (let index = 0; index < planeRepeater.count; ++index) {
            const plane = planeRepeater.objectAt(index)
            if (plane)
                planes.push(plane)
        }
        return planes
    }

    // The four corners in view coordinates, or null when one is undefined
    // or behind the camera.
    function projectedCorners(plane) {
        const local = [Qt.vector3d(-50, -50, 0), Qt.vector3d(50, -50, 0), Qt.vector3d(50, 50, 0), Qt.vector3d(-50, 50, 0)]
        const corners = []
        for (const corner of local) {
            const projected = mapFrom3DScene(plane.mapPositionToScene(corner))
            if (!isFinite(projected.x) || !isFinite(projected.y) || !isFinite(projected.z) || projected.z <= 0)
                return null
            corners.push(projected)
        }
        return corners
    }

    function projectedPlaneContains(plane, x, y) {
        const corners = projectedCorners(plane)
        return corners !== null && PlaneMath.pointInProjectedQuad(Qt.point(x, y), corners)
    }

    function pointInProjectedQuad(point, corners) {
        return PlaneMath.pointInProjectedQuad(point, corners)
    }

    function projectedPlaneBounds(boardIndex) {
        const plane = planeModels().find(candidate => candidate.boardIndex === boardIndex)
        const corners = plane ? projectedCorners(plane) : null
        if (corners === null)
            return { valid: false }
        const xs = corners.map(corner => corner.x)
        const ys = corners.map(corner => corner.y)
        return { valid: true, left: Math.min(...xs), top: Math.min(...ys), right: Math.max(...xs), bottom: Math.max(...ys) }
    }

    function pickBoard(x, y) {
        const hit = pick(x, y)
        if (hit.objectHit && hit.objectHit.boardIndex !== undefined)
            return hit.objectHit.boardIndex
        // Item-textured planes are not pickable on every backend.
        const planes = planeModels()
        for (let index = planes.length - 1; index >= 0; --index) {
            if (projectedPlaneContains(planes[index], x, y))
                return planes[index].boardIndex
        }
        return -1
    }

    objectName: "whiteboardPlaneView"
    visible: renderedBoards.length > 0
    camera: viewCamera

    environment: SceneEnvironment {
        backgroundMode: SceneEnvironment.Transparent
        antialiasingMode: SceneEnvironment.MSAA
        antialiasingQuality: SceneEnvironment.Medium
    }

    Node {
        position: view.freeCamera ? view.cameraPosition : view.cameraTarget
        eulerRotation: Qt.vector3d(view.orbitPitch, view.orbitYaw, 0)

        PerspectiveCamera {
            id: viewCamera

            z: view.freeCamera ? 0 : view.orbitDistance
            clipNear: 0.01
            clipFar: 1000000
            fieldOfView: view.fieldOfView
            fieldOfViewOrientation: PerspectiveCamera.Vertical
        }
    }

    Repeater3D {
        id: planeRepeater

        objectName: "whiteboardPlaneRepeater"
        model: view.renderedBoards

        Model {
            id: plane

            required property var modelData
            readonly property int boardIndex: modelData.boardIndex
            readonly property var placement: view.planeGeometry(modelData)
            readonly property var canvas: PlaneMath.canvasSize(modelData)

            objectName: "whiteboardPlane_" + modelData.id
            source: "#Rectangle"
            position: placement.position
            scale: Qt.vector3d(placement.width / 100, placement.height / 100, 1)
            eulerRotation: Qt.vector3d(modelData.pitch, modelData.yaw, 0)
            pickable: true
            castsShadows: false
            receivesShadows: false
            materials: DefaultMaterial {
                lighting: DefaultMaterial.NoLighting
                cullMode: Material.NoCulling
                diffuseMap: Texture {
                    sourceItem: Rectangle {
                        objectName: "whiteboardPlaneSurface_" + plane.modelData.id
                        width: plane.canvas.width
                        height: plane.canvas.height
                        color: "transparent"

                        Repeater {
                            model: plane.modelData.items

                            Item {
                                id: surfaceItem

                                required property var modelData

                                x: modelData.x * plane.canvas.width
                                y: modelData.y * plane.canvas.height
                                width: Math.max(2, modelData.width * plane.canvas.width)
                                height: Math.max(2, modelData.height * plane.canvas.height)

                                WhiteboardCanvasItem {
                                    anchors.fill: parent
                                    drawing: surfaceItem.modelData
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

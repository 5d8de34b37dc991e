import QtQuick

// What the race viewport does for the whiteboard: it records the camera's
// viewpoint when a drawing is placed, turns the camera back to a drawing's
// view, marks the drawing shown in its exact view, keeps the last focused
// drawing in step with the board list, and exports a drawing with the 3D
// scene behind it. The viewport hands in its camera state (`camera`), the
// item it renders into (`renderTarget`), the plane view and the overlay's
// top band; the state below is the viewport's.
Item {
    id: views

    required property QtObject whiteboard
    // The viewport's camera: orbitYaw, orbitPitch, orbitDistance,
    // cameraFieldOfView, cameraTarget, cameraPosition (scene position of the
    // view camera), cameraForward, clipNear, freeCamera, orbitalCamera,
    // hasObjectFocus, cuboidFocused, cuboidFocusCenter; releaseFreeMovement(),
    // beginViewRotation() and enableFreeCamera().
    required property QtObject camera
    // The item the viewport renders into: width, height and grabToImage().
    required property QtObject renderTarget
    property var planeView: null
    // The overlay's top band and its size, which the drawing canvas leaves.
    property real contentTop: 52
    property real overlayWidth: renderTarget ? renderTarget.width : 1
    property real overlayHeight: renderTarget ? renderTarget.height : 1

    property int exactWhiteboardBoardIndex: -1
    property string exactWhiteboardBoardId: ""
    property int lastFocusedWhiteboardIndex: -1
    property string lastFocusedWhiteboardId: ""
    property bool exportingWhiteboardImage: false
    property url whiteboardImageExportUrl: ""
    property int settleMilliseconds: 120
    property int watchdogMilliseconds: 10000

    function whiteboardIndexForId(id) {
        if (!id)
            return -1
        const boards = whiteboard.boards
        for (let index = 0; index < boards.length; ++index) {
            if (boards[index].id === id)
                return index
        }
        return -1
    }

    function captureWhiteboardView() {
        const width = Math.max(1, renderTarget.width)
        const height = Math.max(1, renderTarget.height)
        const yaw = camera.orbitYaw * Math.PI / 180
        const pitch = camera.orbitPitch * Math.PI / 180
        const distance = camera.orbitDistance
        const planeDistance = Math.max(2 * camera.clipNear,
                                       Math.min(Math.max(0.05, distance - 0.01), Math.max(0.05, distance * 0.32)))
        const contentY = Math.min(1, contentTop / height)
        const contentHeight = Math.max(0.000001, 1 - contentY)
        const fullHeight = 2 * Math.tan(camera.cameraFieldOfView * Math.PI / 360) * planeDistance
        const fullWidth = fullHeight * width / height
        const up = Qt.vector3d(Math.sin(yaw) * Math.sin(pitch), Math.cos(pitch), Math.cos(yaw) * Math.sin(pitch))
        const upOffset = fullHeight * (0.5 - (contentY + contentHeight / 2))
        const centre = camera.cameraPosition.plus(camera.cameraForward.times(planeDistance)).plus(up.times(upOffset))
        return {
            projection: "perspective-vertical",
            fieldOfView: camera.cameraFieldOfView,
            planeDistance: planeDistance,
            viewportWidth: width,
            viewportHeight: height,
            contentX: 0,
            contentY: contentY,
            contentWidth: 1,
            contentHeight: contentHeight,
            canvasWidth: Math.max(1, overlayWidth),
            canvasHeight: Math.max(1, overlayHeight - contentTop),
            targetX: camera.cameraTarget.x,
            targetY: camera.cameraTarget.y,
            targetZ: camera.cameraTarget.z,
            yaw: camera.orbitYaw,
            pitch: camera.orbitPitch,
            distance: distance,
            planeX: centre.x,
            planeY: centre.y,
            planeZ: centre.z,
            planeWidth: fullWidth,
            planeHeight: fullHeight * contentHeight
        }
    }

    function restoreWhiteboardView(board) {
        camera.releaseFreeMovement()
        camera.cuboidFocusCenter = Qt.vector3d(board.targetX, board.targetY, board.targetZ)
        camera.hasObjectFocus = true
        camera.freeCamera = false
        camera.cuboidFocused = true
        camera.orbitalCamera = false
        camera.orbitYaw = board.yaw
        camera.orbitPitch = board.pitch
        camera.beginViewRotation()
        camera.orbitDistance = board.distance
        if (board.projectionVersion >= 1) {
            camera.cameraFieldOfView = board.fieldOfView
            exactWhiteboardBoardIndex = board.boardIndex
            exactWhiteboardBoardId = board.id
        } else {
            camera.cameraFieldOfView = 55
            exactWhiteboardBoardIndex = -1
            exactWhiteboardBoardId = ""
        }
        lastFocusedWhiteboardIndex = board.boardIndex
        lastFocusedWhiteboardId = board.id
    }

    // Any camera change but a restore ends the exact view.
    function leaveExactWhiteboardView() {
        if (exactWhiteboardBoardIndex < 0 && exactWhiteboardBoardId === "")
            return
        exactWhiteboardBoardIndex = -1
        exactWhiteboardBoardId = ""
        camera.cameraFieldOfView = 55
    }

    function whiteboardPlaneFocusEnabled() {
        return !whiteboard.active && !camera.freeCamera
    }

    function synchronizeWhiteboardFocus() {
        if (lastFocusedWhiteboardId === "")
            return
        const index = whiteboardIndexForId(lastFocusedWhiteboardId)
        const board = index >= 0 ? whiteboard.boards[index] : null
        if (!board || !board.isCurrentMap) {
            if (exactWhiteboardBoardId === lastFocusedWhiteboardId) {
                // The camera stays where it is, no longer tied to the drawing.
                exactWhiteboardBoardIndex = -1
                exactWhiteboardBoardId = ""
                camera.enableFreeCamera()
            }
            lastFocusedWhiteboardIndex = -1
            lastFocusedWhiteboardId = ""
            camera.hasObjectFocus = false
            return
        }
        lastFocusedWhiteboardIndex = index
        if (exactWhiteboardBoardId === lastFocusedWhiteboardId)
            exactWhiteboardBoardIndex = index
    }

    function exportWhiteboardBackground(index, fileUrl) {
        if (exportingWhiteboardImage || index < 0 || index >= whiteboard.boardCount)
            return false
        const board = whiteboard.boards[index]
        if (!board || !board.isCurrentMap || whiteboard.imageExportPath(fileUrl) === ""
                || !whiteboard.selectBoard(index))
            return false
        restoreWhiteboardView(board)
        whiteboardImageExportUrl = fileUrl
        if (planeView)
            planeView.forcedBoardIndex = index
        exportingWhiteboardImage = true
        settleTimer.restart()
        return true
    }

    function finishWhiteboardImageExport(success) {
        settleTimer.stop()
        watchdog.stop()
        if (planeView)
            planeView.forcedBoardIndex = -1
        exportingWhiteboardImage = false
        whiteboardImageExportUrl = ""
        whiteboard.finishBoardImageExport(success, true)
    }

    function renderExportImage() {
        if (whiteboard.imageExportPath(whiteboardImageExportUrl) === "") {
            finishWhiteboardImageExport(false)
            return
        }
        const started = renderTarget.grabToImage(result => {
            if (!exportingWhiteboardImage)
                return
            const saved = result !== null && result.image !== undefined
                          && whiteboard.saveBoardBackgroundImage(result.image, whiteboardImageExportUrl)
            finishWhiteboardImageExport(saved)
        })
        if (!started) {
            finishWhiteboardImageExport(false)
            return
        }
        watchdog.restart()
    }

    Connections {
        target: views.whiteboard
        function onBoardsChanged() { views.synchronizeWhiteboardFocus() }
    }

    // Lets the restored camera and the hidden overlays reach the screen first.
    Timer {
        id: settleTimer

        interval: views.settleMilliseconds
        onTriggered: views.renderExportImage()
    }

    Timer {
        id: watchdog

        interval: views.watchdogMilliseconds
        onTriggered: views.finishWhiteboardImageExport(false)
    }
}

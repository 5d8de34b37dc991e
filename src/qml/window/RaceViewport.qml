import QtQuick
import QtQuick.Controls.Basic
import Quenwick.Viewer
import ".." as Ui
import "../whiteboard" as Whiteboard
import "CameraRigMath.js" as Rig
import "TargetDragMath.js" as Drag

// The race viewport: the camera rig that every view of the race follows, and
// the views and overlays stacked over it. The rig computes where the camera
// stands and looks; the raster view places its camera from it.
Rectangle {
    id: viewport
    objectName: "raceViewport"

    required property QtObject viewer
    property var controller: null
    // The main window: render mode, run colours, frame rate, the manual-drive
    // key handler and the telemetry editor.
    property var shell: null

    color: Ui.AppTheme.window
    clip: true

    // Camera state.
    property real orbitYaw: 35
    property real orbitPitch: -20
    property real orbitDistance: 38
    property real cameraFieldOfView: 55
    property bool freeCamera: false
    property bool orbitalCamera: false
    property vector3d freeCameraPosition: Qt.vector3d(0, 0, 0)
    property bool hasObjectFocus: false
    property bool cuboidFocused: false
    property vector3d cuboidFocusCenter: Qt.vector3d(0, 0, 0)
    // The whiteboard's view state, kept by the whiteboard views below.
    property alias exactWhiteboardBoardIndex: whiteboardViews.exactWhiteboardBoardIndex
    property alias exactWhiteboardBoardId: whiteboardViews.exactWhiteboardBoardId
    property alias lastFocusedWhiteboardIndex: whiteboardViews.lastFocusedWhiteboardIndex
    property alias lastFocusedWhiteboardId: whiteboardViews.lastFocusedWhiteboardId
    property alias exportingWhiteboardImage: whiteboardViews.exportingWhiteboardImage
    property alias whiteboardImageExportUrl: whiteboardViews.whiteboardImageExportUrl

    property bool freeMoveForward: false
    property bool freeMoveBackward: false
    property bool freeMoveLeft: false
    property bool freeMoveRight: false
    property bool freeMoveUp: false
    property bool freeMoveDown: false
    property real freeMoveSpeed: 0
    property real freeMoveStartedAt: 0
    property real freeMoveLastStepAt: 0
    readonly property real freeMoveInitialSpeed: 9
    readonly property real freeMoveAcceleration: 30
    readonly property real freeMoveMaximumSpeed: 360

    property real viewRotationTargetYaw: orbitYaw
    property real viewRotationTargetPitch: orbitPitch
    property bool viewRotationSmoothing: false

    // Derived camera state.
    readonly property bool carCameraActive: !freeCamera && !orbitalCamera && !cuboidFocused
                                            && viewer.carCameraAvailable && viewer.runCount > 0
    readonly property vector3d cameraForward: {
        if (carCameraActive) {
            const toTarget = Rig.direction(viewer.carCameraPosition, viewer.carCameraTarget)
            if (toTarget !== null)
                return toTarget
        }
        return Rig.orbitForward(orbitYaw, orbitPitch)
    }
    readonly property vector3d freeCameraTarget: freeCameraPosition.plus(cameraForward.times(orbitDistance))
    readonly property vector3d cameraTarget: freeCamera ? freeCameraTarget
        : cuboidFocused ? cuboidFocusCenter
        : carCameraActive ? viewer.carCameraTarget
        : viewer.carPosition
    readonly property string cameraFocusMode: freeCamera ? "free"
        : cuboidFocused ? "object"
        : orbitalCamera ? "orbital"
        : carCameraActive ? "preset"
        : "car"
    readonly property vector3d sceneCameraPosition: rasterMapView.camera.scenePosition
    readonly property quaternion sceneCameraRotation: rasterMapView.camera.sceneRotation
    // The camera as the whiteboard views read it.
    readonly property vector3d cameraPosition: sceneCameraPosition
    readonly property real clipNear: rasterMapView.camera.clipNear
    readonly property bool rayTracingEnabled: !!shell && shell.rayTracingEnabled === true

    function renderTelemetry(script) {
        // Read here so that a binding calling this follows the time and the car.
        void viewer.timeMs
        void viewer.carPosition
        return viewer.renderTelemetry(script, sceneCameraPosition)
    }

    function releaseViewerInputs() {
        // A viewer without manual driving holds no inputs.
        if (typeof viewer.releaseManualInputs === "function")
            viewer.releaseManualInputs()
    }

    function hasFreeMovement() {
        return freeMoveForward || freeMoveBackward || freeMoveLeft || freeMoveRight || freeMoveUp || freeMoveDown
    }

    function releaseFreeMovement() {
        freeMoveForward = false
        freeMoveBackward = false
        freeMoveLeft = false
        freeMoveRight = false
        freeMoveUp = false
        freeMoveDown = false
        freeMoveSpeed = 0
        freeMoveStartedAt = 0
        freeMoveLastStepAt = 0
        flightTimer.stop()
    }

    function setFreeMovement(direction, active) {
        const heldBefore = hasFreeMovement()
        switch (direction) {
        case "forward": freeMoveForward = active; break
        case "backward": freeMoveBackward = active; break
        case "left": freeMoveLeft = active; break
        case "right": freeMoveRight = active; break
        case "up": freeMoveUp = active; break
        case "down": freeMoveDown = active; break
        default: return false
        }
        if (!heldBefore && hasFreeMovement()) {
            const now = Date.now()
            freeMoveStartedAt = now
            freeMoveLastStepAt = now
            freeMoveSpeed = freeMoveInitialSpeed
            flightTimer.start()
        } else if (!hasFreeMovement()) {
            releaseFreeMovement()
        }
        return true
    }

    function freeMovementForKey(key) {
        return Rig.movementForKey(key)
    }

    function handleCameraPresetKey(event, active) {
        const preset = Rig.presetForKey(event.key)
        if (preset < 0)
            return false
        event.accepted = true
        if (!active || event.isAutoRepeat)
            return true
        if (preset === 0) {
            enableFreeCamera()
        } else if (viewer.runCount > 0 && viewer.carCameraAvailable) {
            viewer.cameraPreset = preset
            focusCurrentCar()
        }
        return true
    }

    function handleFreeCameraKey(event, active) {
        if (!freeCamera)
            return false
        const direction = freeMovementForKey(event.key)
        if (direction === "")
            return false
        event.accepted = true
        if (!event.isAutoRepeat)
            setFreeMovement(direction, active)
        return true
    }

    function stepFreeCameraMovement(timestamp) {
        if (!freeCamera) {
            releaseFreeMovement()
            return false
        }
        if (!hasFreeMovement())
            return false
        const now = Number.isFinite(timestamp) ? timestamp : Date.now()
        if (freeMoveStartedAt <= 0)
            freeMoveStartedAt = now
        if (freeMoveLastStepAt <= 0)
            freeMoveLastStepAt = now
        const elapsed = Math.max(0, (now - freeMoveStartedAt) / 1000)
        // A stalled event loop moves the camera by one short step, not a jump.
        const step = Rig.clamp((now - freeMoveLastStepAt) / 1000, 0, 0.05)
        freeMoveLastStepAt = now
        freeMoveSpeed = Rig.flightSpeed(elapsed)
        if (step === 0)
            return true
        const movement = Rig.flightVector(orbitYaw, orbitPitch, {
            forward: freeMoveForward, backward: freeMoveBackward, left: freeMoveLeft,
            right: freeMoveRight, up: freeMoveUp, down: freeMoveDown
        })
        const length = movement.length()
        if (length <= 0.000001)
            return true
        // Every key combination flies at the same speed.
        freeCameraPosition = freeCameraPosition.plus(movement.times(freeMoveSpeed * step / length))
        return true
    }

    function zoomOrbit(wheelDeltaY) {
        if (carCameraActive)
            return false
        leaveExactWhiteboardView()
        orbitDistance = Rig.zoomedDistance(orbitDistance, wheelDeltaY)
        return true
    }

    function beginViewRotation() {
        viewRotationTargetYaw = orbitYaw
        viewRotationTargetPitch = orbitPitch
        viewRotationSmoothing = false
    }

    function updateViewRotation(deltaX, deltaY) {
        if (carCameraActive)
            return
        if (!freeCamera) {
            orbitYaw = orbitYaw - deltaX
            orbitPitch = Rig.clamp(orbitPitch - deltaY, -85, 85)
            viewRotationTargetYaw = orbitYaw
            viewRotationTargetPitch = orbitPitch
            viewRotationSmoothing = false
            return
        }
        viewRotationTargetYaw = viewRotationTargetYaw - deltaX * 0.5
        viewRotationTargetPitch = Rig.clamp(viewRotationTargetPitch - deltaY * 0.5, -85, 85)
        viewRotationSmoothing = true
    }

    function stepViewRotation(frameTime) {
        if (!viewRotationSmoothing)
            return false
        const step = Rig.clamp(Number.isFinite(frameTime) ? frameTime : 1 / 60, 0, 0.05)
        const blend = 1 - Math.exp(-24 * step)
        orbitYaw = orbitYaw + (viewRotationTargetYaw - orbitYaw) * blend
        orbitPitch = orbitPitch + (viewRotationTargetPitch - orbitPitch) * blend
        if (Math.abs(viewRotationTargetYaw - orbitYaw) < 0.001
                && Math.abs(viewRotationTargetPitch - orbitPitch) < 0.001) {
            orbitYaw = viewRotationTargetYaw
            orbitPitch = viewRotationTargetPitch
            viewRotationSmoothing = false
        }
        return true
    }

    function clearExactWhiteboardView() {
        exactWhiteboardBoardIndex = -1
        exactWhiteboardBoardId = ""
        cameraFieldOfView = 55
    }

    function leaveExactWhiteboardView() {
        if (exactWhiteboardBoardIndex < 0)
            return
        clearExactWhiteboardView()
    }

    function enableFreeCamera() {
        releaseViewerInputs()
        orbitalCamera = false
        const wasCarCamera = carCameraActive
        const forward = cameraForward
        let start
        if (freeCamera)
            start = freeCameraPosition
        else if (wasCarCamera)
            start = viewer.carCameraPosition
        else
            start = cameraTarget.minus(forward.times(orbitDistance))
        if (wasCarCamera) {
            orbitDistance = Math.max(0.1, viewer.carCameraTarget.minus(start).length())
            orbitPitch = Math.asin(Rig.clamp(forward.y, -1, 1)) * 180 / Math.PI
            orbitYaw = Math.atan2(-forward.x, -forward.z) * 180 / Math.PI
        }
        beginViewRotation()
        freeCameraPosition = start
        clearExactWhiteboardView()
        freeCamera = true
        cuboidFocused = false
    }

    // The steps every focus operation but the free camera begins with.
    function beginFocusChange() {
        releaseFreeMovement()
        beginViewRotation()
        clearExactWhiteboardView()
    }

    function enableOrbitalCamera() {
        releaseViewerInputs()
        beginFocusChange()
        freeCamera = false
        orbitalCamera = true
        cuboidFocused = false
    }

    function focusCurrentCar() {
        beginFocusChange()
        freeCamera = false
        orbitalCamera = false
        cuboidFocused = false
    }

    function resetCameraFocus() {
        focusCurrentCar()
        hasObjectFocus = false
        lastFocusedWhiteboardIndex = -1
        lastFocusedWhiteboardId = ""
        cuboidFocusCenter = Qt.vector3d(0, 0, 0)
    }

    function focusLastObject() {
        if (!hasObjectFocus)
            return
        // A drawing focused last, still on this map, gets its own view back.
        const boardIndex = whiteboardIndexForId(lastFocusedWhiteboardId)
        const board = boardIndex >= 0 ? viewer.whiteboard.boards[boardIndex] : null
        if (board && board.isCurrentMap) {
            restoreWhiteboardView(board)
            return
        }
        beginFocusChange()
        freeCamera = false
        orbitalCamera = false
        cuboidFocused = true
    }

    function focusCuboid(center, size) {
        beginFocusChange()
        lastFocusedWhiteboardIndex = -1
        lastFocusedWhiteboardId = ""
        cuboidFocusCenter = center
        hasObjectFocus = true
        orbitDistance = Rig.cuboidFocusDistance(size)
        freeCamera = false
        orbitalCamera = false
        cuboidFocused = true
    }

    function whiteboardIndexForId(id) { return whiteboardViews.whiteboardIndexForId(id) }
    function captureWhiteboardView() { return whiteboardViews.captureWhiteboardView() }
    function restoreWhiteboardView(board) { whiteboardViews.restoreWhiteboardView(board) }
    function whiteboardPlaneFocusEnabled() { return whiteboardViews.whiteboardPlaneFocusEnabled() }
    function synchronizeWhiteboardFocus() { whiteboardViews.synchronizeWhiteboardFocus() }
    function exportWhiteboardBackground(index, fileUrl) { return whiteboardViews.exportWhiteboardBackground(index, fileUrl) }
    function finishWhiteboardImageExport(success) { whiteboardViews.finishWhiteboardImageExport(success) }

    // Keys go to the camera presets, then the free camera's flight, then the
    // window's manual driving.
    function handleViewportKey(event, active) {
        if (handleCameraPresetKey(event, active))
            return
        if (handleFreeCameraKey(event, active))
            return
        if (shell && typeof shell.handleManualKey === "function")
            shell.handleManualKey(event, active)
    }

    // Target editing. A pointer step on a handle goes to the target models at
    // once; the models refuse every edit while a search runs.
    readonly property bool targetsDrawnThroughBlocks: controller !== null && controller.drawTargetsThroughBlocks === true
    // The whiteboard's planes view, with `pickBoard`.
    readonly property var whiteboardPlanesView: whiteboardPlaneView
    // Where a press picks targets: the overlay in front of the map while it
    // draws them, else the raster view. The plane view's camera unprojects onto
    // a custom volume's plane (the cameras of both views coincide).
    readonly property var editorPickView: rayTracingTrajectoryOverlay.editorsShown ? rayTracingTrajectoryOverlay
                                                                                   : rasterMapView
    readonly property var editorPlaneView: rayTracingEnabled ? rayTracingTrajectoryOverlay : rasterMapView
    // What presses and drags on each kind's editor do.
    readonly property TargetInteractions targetInteractions: TargetInteractions { viewport: viewport }

    property bool cuboidDragActive: false
    // The current press was taken (a drawn vertex, a board recall or a target
    // hit): dragging must not turn the camera.
    property bool cuboidPointerCaptured: false
    property string cuboidDragKind: ""
    property string cuboidDragAxis: ""
    // The pointer at the previous step of whichever editing drag is under way.
    property real cuboidDragX: 0
    property real cuboidDragY: 0
    property bool customVertexDragActive: false
    property int customVertexDragIndex: -1
    property bool customDepthDragActive: false
    property bool poseDragActive: false
    property string poseDragKind: ""
    property string poseDragAxis: ""

    // The world distance along an axis of the pointer's step since the last one.
    function dragStep(axis, x, y) {
        return Drag.axisStep(axis, x - cuboidDragX, y - cuboidDragY, viewport)
    }

    function beginCuboidInteraction(kind, axis, x, y) {
        if (!controller || controller.running)
            return false
        cuboidDragKind = kind
        cuboidDragAxis = axis
        cuboidDragX = x
        cuboidDragY = y
        cuboidDragActive = kind === "move" || kind === "resize"
        return cuboidDragActive
    }

    function updateCuboidInteraction(x, y) {
        if (!cuboidDragActive)
            return
        const amount = dragStep(cuboidDragAxis, x, y)
        const targets = controller.cuboidTargets
        if (cuboidDragKind === "resize") {
            targets.resizeSelected(cuboidDragAxis, amount)
        } else {
            const step = Drag.translationAlong(cuboidDragAxis, amount)
            targets.translateSelected(step[0], step[1], step[2])
        }
        cuboidDragX = x
        cuboidDragY = y
    }

    function endCuboidInteraction() {
        cuboidDragActive = false
        cuboidDragKind = ""
        cuboidDragAxis = ""
    }

    function customPlanePoint(x, y) {
        const target = controller.customVolumeTargets.selectedTarget
        const view = editorPlaneView
        return Drag.planeIntersection(target.plane, target.origin, view.mapTo3DScene(Qt.vector3d(x, y, 1)),
                                      view.mapTo3DScene(Qt.vector3d(x, y, 2)))
    }

    function beginCustomInteraction(kind, index, x, y) {
        if (!controller || controller.running || controller.customVolumeTargets.drawing)
            return false
        cuboidDragX = x
        cuboidDragY = y
        customVertexDragIndex = index
        customVertexDragActive = kind === "custom-vertex"
        customDepthDragActive = kind === "custom-depth"
        return customVertexDragActive || customDepthDragActive
    }

    function updateCustomInteraction(x, y) {
        const targets = controller.customVolumeTargets
        if (customVertexDragActive) {
            // The vertex follows the pointer on the volume's plane.
            const point = customPlanePoint(x, y)
            targets.setVertexWorld(customVertexDragIndex, point.x, point.y, point.z)
        } else if (customDepthDragActive) {
            targets.resizeDepthSelected(dragStep(Drag.planeNormalAxis(targets.selectedTarget.plane), x, y))
        }
        cuboidDragX = x
        cuboidDragY = y
    }

    function endCustomInteraction() {
        customVertexDragActive = false
        customDepthDragActive = false
        customVertexDragIndex = -1
    }

    function beginPoseInteraction(kind, axis, x, y) {
        if (!controller || controller.running)
            return false
        poseDragKind = kind
        poseDragAxis = axis
        cuboidDragX = x
        cuboidDragY = y
        poseDragActive = kind === "pose-move" || kind === "pose-rotate"
        return poseDragActive
    }

    function updatePoseInteraction(x, y) {
        if (!poseDragActive)
            return
        const targets = controller.poseTargets
        if (poseDragKind === "pose-rotate") {
            targets.rotateSelected(poseDragAxis, Drag.poseRotationDegrees(poseDragAxis, x - cuboidDragX, y - cuboidDragY))
        } else {
            const step = Drag.translationAlong(poseDragAxis, dragStep(poseDragAxis, x, y))
            targets.translateSelected(step[0], step[1], step[2])
        }
        cuboidDragX = x
        cuboidDragY = y
    }

    function endPoseInteraction() {
        poseDragActive = false
        poseDragKind = ""
        poseDragAxis = ""
    }

    Connections {
        target: viewport.viewer
        function onSceneChanged() { viewport.resetCameraFocus() }
    }

    // Every kind of target is focused the same way, on its centre at a
    // distance from its size.
    Connections {
        target: viewport.controller
        ignoreUnknownSignals: true
        function onTargetFocusRequested(kind, center, size) { viewport.focusCuboid(center, size) }
    }

    // Follows the whiteboard's boards itself: each `boardsChanged` keeps the
    // focused drawing in step once.
    Whiteboard.WhiteboardViews {
        id: whiteboardViews
        whiteboard: viewport.viewer.whiteboard || null
        camera: viewport
        renderTarget: viewport
        planeView: whiteboardPlaneView
        contentTop: whiteboardOverlay.boardTop
        overlayWidth: whiteboardOverlay.width
        overlayHeight: whiteboardOverlay.height
    }

    Component.onCompleted: resetCameraFocus()

    Timer {
        id: flightTimer
        interval: 16
        repeat: true
        onTriggered: viewport.stepFreeCameraMovement(Date.now())
    }

    FrameAnimation {
        running: viewport.viewRotationSmoothing && viewport.visible
        onTriggered: viewport.stepViewRotation(frameTime)
    }

    RasterMapView {
        id: rasterMapView
        anchors.fill: parent
        z: 0
        viewer: viewport.viewer
        rig: viewport
        mapRenderMode: viewport.shell ? viewport.shell.renderMode : "textured"
        runColor: function(index) { return viewport.shell ? viewport.shell.runColor(index) : "#ff8a3d" }
        visible: !viewport.rayTracingEnabled

        // Hidden behind the map's blocks; with targets drawn through blocks the overlay's twins show them.
        TargetEditorScenes {
            viewport: viewport
            placement: "raster"
            interactive: true
            shown: !viewport.targetsDrawnThroughBlocks
        }
    }

    GpuRayTracingView {
        id: gpuRayTracingView
        objectName: "gpuRayTracingView"
        anchors.fill: parent
        z: 1
        visible: viewport.rayTracingEnabled
        active: viewport.rayTracingEnabled && viewport.viewer.loaded
        viewer: viewport.viewer
        cameraPosition: rasterMapView.camera.scenePosition
        cameraTarget: viewport.cameraTarget
        cameraUp: rasterMapView.camera.up
        fieldOfView: rasterMapView.camera.fieldOfView
    }

    RayTracingTrajectoryOverlay {
        id: rayTracingTrajectoryOverlay
        anchors.fill: parent
        z: 1.5
        viewer: viewport.viewer
        controller: viewport.controller
        rig: viewport
        referenceCamera: rasterMapView.camera
        rayTracingEnabled: viewport.rayTracingEnabled

        // In front of the map's blocks: the raster view's twins.
        TargetEditorScenes {
            viewport: viewport
            placement: "overlay"
            interactive: rayTracingTrajectoryOverlay.editorsShown
            shown: rayTracingTrajectoryOverlay.editorsShown
        }
    }

    Whiteboard.WhiteboardPlanes {
        id: whiteboardPlaneView
        anchors.fill: parent
        z: 1.75
        model: viewport.viewer.whiteboard || null
        cameraTarget: viewport.cameraTarget
        cameraPosition: rasterMapView.camera.scenePosition
        freeCamera: viewport.freeCamera
        orbitYaw: viewport.orbitYaw
        orbitPitch: viewport.orbitPitch
        orbitDistance: viewport.orbitDistance
        fieldOfView: rasterMapView.camera.fieldOfView
        exactBoardIndex: viewport.exactWhiteboardBoardIndex
        contentTop: whiteboardOverlay.boardTop
    }

    ViewerLoadingColumn {
        z: 0
        anchors.centerIn: parent
        width: Math.min(viewport.width - 60, 430)
        viewer: viewport.viewer
        visible: !viewport.viewer.loaded && !viewport.exportingWhiteboardImage
    }

    ViewportInputArea {
        id: manualInputFocus
        objectName: "manualInputFocus"
        anchors.fill: parent
        z: 2
        viewport: viewport
    }

    Whiteboard.WhiteboardOverlay {
        id: whiteboardOverlay
        objectName: "whiteboardOverlay"
        anchors.fill: parent
        z: 2.5
        model: viewport.viewer.whiteboard || null
        available: viewport.viewer.loaded
        captureViewpoint: function() { return viewport.captureWhiteboardView() }
        restoreViewpoint: function(board) { viewport.restoreWhiteboardView(board) }
        imageExportInProgress: viewport.exportingWhiteboardImage
        exportBackgroundImage: function(index, fileUrl) { return viewport.exportWhiteboardBackground(index, fileUrl) }
        toolbarMaximumWidth: Math.max(198, cameraFocusToolbar.x - 22)
        visible: !viewport.exportingWhiteboardImage
    }

    ViewerHeader {
        id: raceViewerHeader
        z: 3
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        viewer: viewport.viewer
        controller: viewport.controller
        shell: viewport.shell
        viewport: viewport
        rayTracingSupported: gpuRayTracingView.supported
        rayTracingStatus: gpuRayTracingView.status
        visible: !viewport.exportingWhiteboardImage
    }

    PlaybackDock {
        id: playbackDock
        z: 3
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        viewer: viewport.viewer
        controller: viewport.controller
        viewport: viewport
        inputFocus: manualInputFocus
        visible: !viewport.exportingWhiteboardImage
    }

    CameraFocusToolbar {
        id: cameraFocusToolbar
        z: 3
        // Below the whiteboard's toolbar where a narrow viewport leaves no
        // room beside it; the toolbar's width follows x only, not y.
        readonly property bool besideWhiteboard: !whiteboardOverlay.visible
                                                 || whiteboardOverlay.toolbarRight + 8 <= x
        y: besideWhiteboard ? raceViewerHeader.y + raceViewerHeader.height + 10
                            : whiteboardOverlay.toolbarBottom + 8
        x: viewport.width - width - 12
        viewer: viewport.viewer
        viewport: viewport
        inputFocus: manualInputFocus
        visible: viewport.viewer.loaded && !viewport.exportingWhiteboardImage
    }

    ScriptedTelemetry {
        id: scriptedTelemetry
        z: 3
        y: cameraFocusToolbar.y + cameraFocusToolbar.height + 6
        x: cameraFocusToolbar.x + cameraFocusToolbar.width - width
        viewer: viewport.viewer
        viewport: viewport
        shell: viewport.shell
        visible: viewport.viewer.loaded && !viewport.exportingWhiteboardImage
    }

    CheckpointSplitOverlay {
        z: 3
        anchors.right: parent.right
        anchors.rightMargin: 14
        y: scriptedTelemetry.y + scriptedTelemetry.height + 8
        dockTop: playbackDock.y
        viewer: viewport.viewer
        exporting: viewport.exportingWhiteboardImage
    }

    ManualDriveStatus {
        z: 3
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: playbackDock.top
        anchors.bottomMargin: 8
        viewer: viewport.viewer
        visible: viewport.viewer.manualDriving && !viewport.exportingWhiteboardImage
    }
}

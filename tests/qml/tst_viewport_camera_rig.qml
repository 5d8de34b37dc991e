import QtQuick
import QtQuick.Controls.Basic
import QtQuick3D
import QtTest
import Quenwick
import "mocks"
import "TestSupport.js" as TestSupport

// The race viewport's camera rig: preset and flight keys, the free camera's
// flight, zoom, rotation, the focus modes and the camera the raster view
// places from them, and the camera buttons that switch it. A window test:
// the viewport draws the race with Qt Quick 3D.
Item {
    id: stage
    width: 900
    height: 600

    Component {
        id: viewerComponent
        MockViewportViewer {}
    }
    MockViewerShell { id: shell }

    // One viewport for every test: its 3D scene is prepared once, which
    // software GL takes long for. Each test hands it a fresh viewer and puts
    // the rig back to its start.
    RaceViewport {
        id: sharedViewport
        anchors.fill: parent
        viewer: MockViewportViewer {}
        shell: shell
    }

    QuenwickTestCase {
        name: "ViewportCameraRig"

        function makeViewport(viewerProperties) {
            const viewport = sharedViewport
            viewport.releaseFreeMovement()
            viewport.viewer = viewerComponent.createObject(stage, viewerProperties || {})
            shell.renderMode = "textured"
            viewport.exportingWhiteboardImage = false
            viewport.orbitYaw = 35
            viewport.orbitPitch = -20
            viewport.orbitDistance = 38
            viewport.freeCameraPosition = Qt.vector3d(0, 0, 0)
            viewport.resetCameraFocus()
            return viewport
        }

        // A viewer with one run and a car camera at (10, 6, 8) looking at the car at (10, 2, -4).
        function withCarCamera() {
            return makeViewport({ loaded: true, runCount: 1, carCameraAvailable: true,
                                  runOptions: [{ id: "best", name: "Best" }], selectedRunId: "best" })
        }

        function key(code, autoRepeat) {
            return { key: code, isAutoRepeat: autoRepeat === true, accepted: false }
        }

        function near(actual, expected, tolerance, label) {
            verify(Math.abs(actual - expected) <= tolerance, (label || "") + ": " + actual + " != " + expected)
        }

        function nearVector(actual, expected, tolerance, label) {
            near(actual.x, expected.x, tolerance, label + ".x")
            near(actual.y, expected.y, tolerance, label + ".y")
            near(actual.z, expected.z, tolerance, label + ".z")
        }

        function part(viewport, name) {
            return TestSupport.named(viewport, name)
        }

        // The scene nodes of that object name below a node, or below the
        // viewport's raster view.
        function sceneNodes(root, name) {
            const start = root.objectName === "raceViewport" ? part(root, "rasterMapView").scene : root
            const found = []
            const visit = node => {
                if (node.objectName === name)
                    found.push(node)
                for (let index = 0; index < node.children.length; ++index)
                    visit(node.children[index])
            }
            visit(start)
            return found
        }

        function test_startsInTheCarMode() {
            const viewport = makeViewport()
            compare(viewport.cameraFocusMode, "car")
            compare(viewport.orbitYaw, 35)
            compare(viewport.orbitPitch, -20)
            compare(viewport.orbitDistance, 38)
            compare(viewport.cameraFieldOfView, 55)
            compare(viewport.cameraTarget, viewport.viewer.carPosition)
        }

        function test_presetKeys_data() {
            return [
                { tag: "1 with a car camera", key: Qt.Key_1, car: true, preset: 3, expected: 1, mode: "preset" },
                { tag: "3 with a car camera", key: Qt.Key_3, car: true, preset: 1, expected: 3, mode: "preset" },
                { tag: "2 without a car camera", key: Qt.Key_2, car: false, preset: 1, expected: 1, mode: "free" },
                { tag: "7 turns the free camera on", key: Qt.Key_7, car: true, preset: 1, expected: 1, mode: "free" }
            ]
        }

        function test_presetKeys(data) {
            const viewport = data.car ? withCarCamera() : makeViewport()
            viewport.viewer.cameraPreset = data.preset
            if (data.key !== Qt.Key_7)
                viewport.enableFreeCamera()
            const event = key(data.key)
            verify(viewport.handleCameraPresetKey(event, true))
            verify(event.accepted)
            compare(viewport.viewer.cameraPreset, data.expected)
            compare(viewport.cameraFocusMode, data.mode)
        }

        function test_keysGoToPresetsThenFlightThenDriving() {
            const viewport = withCarCamera()
            shell.manualKeys = []
            const input = part(viewport, "manualInputFocus")
            input.forceActiveFocus()
            keyPress(Qt.Key_W)
            keyRelease(Qt.Key_W)
            compare(shell.manualKeys, ["+" + Qt.Key_W, "-" + Qt.Key_W])
            keyClick(Qt.Key_7)
            verify(viewport.freeCamera)
            keyPress(Qt.Key_W)
            verify(viewport.freeMoveForward)
            // Losing the keyboard ends the flight.
            stage.forceActiveFocus()
            verify(!viewport.hasFreeMovement())
            input.forceActiveFocus()
            keyClick(Qt.Key_2)
            compare(viewport.cameraFocusMode, "preset")
            compare(viewport.viewer.cameraPreset, 2)
            compare(shell.manualKeys.length, 2)
        }

        function test_otherKeysAreNotPresets() {
            const viewport = withCarCamera()
            const event = key(Qt.Key_4)
            verify(!viewport.handleCameraPresetKey(event, true))
            verify(!event.accepted)
            // An auto-repeated press is consumed but does nothing.
            viewport.enableFreeCamera()
            verify(viewport.handleCameraPresetKey(key(Qt.Key_1, true), true))
            verify(viewport.freeCamera)
        }

        function test_flightKeys_data() {
            return [
                { tag: "up", key: Qt.Key_Up, direction: "forward" },
                { tag: "w", key: Qt.Key_W, direction: "forward" },
                { tag: "z", key: Qt.Key_Z, direction: "forward" },
                { tag: "down", key: Qt.Key_Down, direction: "backward" },
                { tag: "s", key: Qt.Key_S, direction: "backward" },
                { tag: "left", key: Qt.Key_Left, direction: "left" },
                { tag: "a", key: Qt.Key_A, direction: "left" },
                { tag: "q", key: Qt.Key_Q, direction: "left" },
                { tag: "right", key: Qt.Key_Right, direction: "right" },
                { tag: "d", key: Qt.Key_D, direction: "right" },
                { tag: "e", key: Qt.Key_E, direction: "up" },
                { tag: "c", key: Qt.Key_C, direction: "down" },
                { tag: "x", key: Qt.Key_X, direction: "" }
            ]
        }

        function test_flightKeys(data) {
            const viewport = makeViewport()
            compare(viewport.freeMovementForKey(data.key), data.direction)
            // Without the free camera the keys are left to driving.
            verify(!viewport.handleFreeCameraKey(key(data.key), true))
            viewport.enableFreeCamera()
            compare(viewport.handleFreeCameraKey(key(data.key), true), data.direction !== "")
            compare(viewport.hasFreeMovement(), data.direction !== "")
            viewport.releaseFreeMovement()
        }

        // Holds the directions, then steps the flight from a start time.
        function fly(viewport, directions, startedAt, lastStepAt, now) {
            viewport.enableFreeCamera()
            viewport.orbitYaw = 0
            viewport.orbitPitch = 0
            for (const direction of directions)
                verify(viewport.setFreeMovement(direction, true))
            viewport.freeMoveStartedAt = startedAt
            viewport.freeMoveLastStepAt = lastStepAt
            const position = viewport.freeCameraPosition
            const before = Qt.vector3d(position.x, position.y, position.z)
            verify(viewport.stepFreeCameraMovement(now))
            return viewport.freeCameraPosition.minus(before)
        }

        function test_flight_data() {
            return [
                // Facing -z at yaw 0: forward is (0, 0, -1), right (1, 0, 0).
                { tag: "forward at the initial speed", keys: ["forward"], elapsed: 0.02, step: 0.02,
                  moved: Qt.vector3d(0, 0, -(9 + 0.6) * 0.02) },
                { tag: "opposite keys cancel", keys: ["forward", "backward"], elapsed: 0.02, step: 0.02,
                  moved: Qt.vector3d(0, 0, 0) },
                { tag: "diagonal at the full speed", keys: ["forward", "right"], elapsed: 0.02, step: 0.02,
                  moved: Qt.vector3d(9.6 * 0.02 / Math.SQRT2, 0, -9.6 * 0.02 / Math.SQRT2) },
                { tag: "top speed after 11.7 s", keys: ["up"], elapsed: 11.7, step: 0.01,
                  moved: Qt.vector3d(0, 360 * 0.01, 0) },
                { tag: "a stall moves one short step", keys: ["down"], elapsed: 3, step: 2,
                  moved: Qt.vector3d(0, -99 * 0.05, 0) }
            ]
        }

        function test_flight(data) {
            const viewport = makeViewport()
            const now = 1000000
            const moved = fly(viewport, data.keys, now - data.elapsed * 1000, now - data.step * 1000, now)
            nearVector(moved, data.moved, 1e-4, "moved")
            near(viewport.freeMoveSpeed, Math.min(360, 9 + 30 * data.elapsed), 1e-6, "speed")
        }

        function test_releasingEveryKeyResetsTheFlight() {
            const viewport = makeViewport()
            viewport.enableFreeCamera()
            viewport.setFreeMovement("forward", true)
            compare(viewport.freeMoveSpeed, 9)
            viewport.freeMoveSpeed = 200
            viewport.setFreeMovement("forward", false)
            compare(viewport.freeMoveSpeed, 0)
            compare(viewport.freeMoveStartedAt, 0)
            verify(!viewport.setFreeMovement("sideways", true))
            viewport.setFreeMovement("left", true)
            compare(viewport.freeMoveSpeed, 9)
            // Turning the free camera off ends the flight at the next step.
            viewport.focusCurrentCar()
            verify(!viewport.stepFreeCameraMovement(Date.now()))
            verify(!viewport.hasFreeMovement())
        }

        function test_zoomStaysWithinItsRange_data() {
            return [
                { tag: "one notch in", from: 38, delta: 120, expected: 38 * Math.exp(-0.1) },
                { tag: "at the near limit", from: 3, delta: 120, expected: 3 },
                { tag: "at the far limit", from: 1000, delta: -120, expected: 1000 }
            ]
        }

        function test_zoomStaysWithinItsRange(data) {
            const viewport = makeViewport()
            viewport.orbitDistance = data.from
            verify(viewport.zoomOrbit(data.delta))
            near(viewport.orbitDistance, data.expected, 1e-9, "distance")
        }

        function test_theCarCameraTakesNoZoomOrDrag() {
            const viewport = withCarCamera()
            compare(viewport.cameraFocusMode, "preset")
            verify(!viewport.zoomOrbit(120))
            viewport.updateViewRotation(50, 50)
            compare(viewport.orbitYaw, 35)
            compare(viewport.orbitPitch, -20)
            compare(viewport.orbitDistance, 38)
        }

        function test_orbitDragFollowsThePointerWithinThePitchLimits() {
            const viewport = makeViewport()
            viewport.updateViewRotation(400, -500)
            compare(viewport.orbitYaw, 35 - 400)
            compare(viewport.orbitPitch, 85)
            viewport.updateViewRotation(0, 1000)
            compare(viewport.orbitPitch, -85)
            verify(!viewport.viewRotationSmoothing)
        }

        function test_onlyAHeldButtonTurnsTheCamera() {
            const viewport = makeViewport()
            const input = part(viewport, "manualInputFocus")
            mouseMove(input, 100, 300)
            mouseMove(input, 180, 260)
            compare(viewport.orbitYaw, 35)
            compare(viewport.orbitPitch, -20)
            mousePress(input, 100, 300)
            mouseMove(input, 140, 310, -1, Qt.LeftButton)
            mouseRelease(input, 140, 310)
            compare(viewport.orbitYaw, 35 - 40)
            compare(viewport.orbitPitch, -20 - 10)
            verify(!viewport.cuboidPointerCaptured)
        }

        function test_aPressTakesTheKeyboardOnlyForDrivingOrFlying_data() {
            return [
                { tag: "idle", viewer: {}, free: false, focused: false },
                { tag: "driving", viewer: { manualDriving: true }, free: false, focused: true },
                { tag: "taking over on input", viewer: { takeOverOnInput: true }, free: false, focused: true },
                { tag: "the free camera", viewer: {}, free: true, focused: true }
            ]
        }

        function test_aPressTakesTheKeyboardOnlyForDrivingOrFlying(data) {
            const viewport = makeViewport(data.viewer)
            if (data.free)
                viewport.enableFreeCamera()
            stage.forceActiveFocus()
            const input = part(viewport, "manualInputFocus")
            mouseClick(input, 200, 300)
            compare(input.activeFocus, data.focused)
        }

        function test_losingTheKeyboardWhileDrivingReleasesTheInputs() {
            const viewport = makeViewport({ manualDriving: true })
            const input = part(viewport, "manualInputFocus")
            input.forceActiveFocus()
            stage.forceActiveFocus()
            compare(viewport.viewer.callsOf("releaseManualInputs").length, 1)
            viewport.viewer.manualDriving = false
            input.forceActiveFocus()
            stage.forceActiveFocus()
            compare(viewport.viewer.callsOf("releaseManualInputs").length, 1)
        }

        function test_freeDragIsSmoothed() {
            const viewport = makeViewport()
            viewport.enableFreeCamera()
            const startYaw = viewport.orbitYaw
            viewport.updateViewRotation(20, 0)
            verify(viewport.viewRotationSmoothing)
            compare(viewport.viewRotationTargetYaw, startYaw - 10)
            verify(viewport.stepViewRotation(1 / 60))
            near(viewport.orbitYaw, startYaw - 10 * (1 - Math.exp(-24 / 60)), 1e-9, "yaw after a frame")
            for (let frame = 0; frame < 200 && viewport.viewRotationSmoothing; ++frame)
                viewport.stepViewRotation(0.05)
            verify(!viewport.viewRotationSmoothing)
            compare(viewport.orbitYaw, startYaw - 10)
            verify(!viewport.stepViewRotation(0.05))
        }

        function test_focusCuboidOrbitsAtItsSize_data() {
            return [
                { tag: "small", size: Qt.vector3d(0.5, 0.2, 0.1), distance: 3 },
                { tag: "medium", size: Qt.vector3d(4, 10, 2), distance: 24 },
                { tag: "huge", size: Qt.vector3d(1000, 10, 10), distance: 1000 }
            ]
        }

        function test_focusCuboidOrbitsAtItsSize(data) {
            const viewport = withCarCamera()
            viewport.focusCuboid(Qt.vector3d(5, 1, 2), data.size)
            near(viewport.orbitDistance, data.distance, 1e-9, "distance")
            compare(viewport.cameraFocusMode, "object")
            compare(viewport.cameraTarget, Qt.vector3d(5, 1, 2))
            verify(viewport.hasObjectFocus)
            viewport.focusCurrentCar()
            compare(viewport.cameraFocusMode, "preset")
            viewport.focusLastObject()
            compare(viewport.cameraFocusMode, "object")
            viewport.resetCameraFocus()
            verify(!viewport.hasObjectFocus)
            viewport.focusLastObject()
            compare(viewport.cameraFocusMode, "preset")
        }

        function test_freeCameraFromTheOrbitalCameraStartsAtTheCarCamera() {
            const viewport = withCarCamera()
            viewport.enableOrbitalCamera()
            compare(viewport.cameraFocusMode, "orbital")
            viewport.enableFreeCamera()
            compare(viewport.cameraFocusMode, "free")
            compare(viewport.freeCameraPosition, Qt.vector3d(10, 6, 8))
            // Looking from (10, 6, 8) at (10, 2, -4).
            const forward = Qt.vector3d(0, -4, -12).normalized()
            nearVector(viewport.cameraForward, forward, 1e-6, "forward")
            near(viewport.orbitDistance, Math.sqrt(16 + 144), 1e-5, "distance")
            compare(viewport.viewer.callsOf("releaseManualInputs").length, 2)
        }

        function test_freeCameraFromAnObjectStartsWhereTheOrbitWas() {
            const viewport = makeViewport()
            viewport.focusCuboid(Qt.vector3d(0, 0, 0), Qt.vector3d(5, 5, 5))
            const camera = viewport.sceneCameraPosition
            const orbitPosition = Qt.vector3d(camera.x, camera.y, camera.z)
            const direction = viewport.cameraForward
            const forward = Qt.vector3d(direction.x, direction.y, direction.z)
            viewport.enableFreeCamera()
            nearVector(viewport.freeCameraPosition, orbitPosition, 1e-3, "position")
            nearVector(viewport.cameraForward, forward, 1e-6, "forward")
            verify(viewport.hasObjectFocus)
            verify(!viewport.cuboidFocused)
        }

        function test_freeCameraTwiceKeepsItsPlace() {
            const viewport = makeViewport()
            viewport.enableFreeCamera()
            viewport.freeCameraPosition = Qt.vector3d(4, 5, 6)
            viewport.orbitYaw = 80
            viewport.updateViewRotation(40, 0)
            viewport.exactWhiteboardBoardIndex = 2
            viewport.cameraFieldOfView = 30
            viewport.enableFreeCamera()
            compare(viewport.freeCameraPosition, Qt.vector3d(4, 5, 6))
            compare(viewport.orbitYaw, 80)
            verify(!viewport.viewRotationSmoothing)
            compare(viewport.exactWhiteboardBoardIndex, -1)
            compare(viewport.cameraFieldOfView, 55)
        }

        function test_viewCameraFollowsEachMode() {
            const viewport = withCarCamera()
            const camera = part(viewport, "rasterMapView").camera
            // The car camera takes the race camera's pose.
            nearVector(camera.scenePosition, Qt.vector3d(10, 6, 8), 1e-4, "preset")
            compare(camera.fieldOfView, 70)
            viewport.enableOrbitalCamera()
            const orbit = viewport.viewer.carPosition.minus(viewport.cameraForward.times(38))
            nearVector(camera.scenePosition, orbit, 1e-3, "orbital")
            nearVector(camera.forward, viewport.cameraForward, 1e-5, "orbital forward")
            compare(camera.fieldOfView, 55)
            viewport.enableFreeCamera()
            viewport.freeCameraPosition = Qt.vector3d(-3, 20, 1)
            nearVector(camera.scenePosition, Qt.vector3d(-3, 20, 1), 1e-4, "free")
            compare(camera.clipNear, 0.05)
            compare(camera.clipFar, 5000)
        }

        function test_cameraButtons_data() {
            return [
                { tag: "no runs", viewer: { loaded: true }, enabled: [true, false, false, false, false, false] },
                { tag: "runs without a car camera", viewer: { loaded: true, runCount: 1 },
                  enabled: [true, true, false, false, false, false] },
                { tag: "runs with a car camera", viewer: { loaded: true, runCount: 1, carCameraAvailable: true },
                  enabled: [true, true, true, true, true, false] }
            ]
        }

        function test_cameraButtons(data) {
            const viewport = makeViewport(data.viewer)
            const names = ["freeCameraButton", "orbitalCameraButton", "focusCarButton", "nearCameraButton",
                           "internalCameraButton", "focusObjectButton"]
            compare(names.map(name => part(viewport, name).enabled), data.enabled)
            verify(part(viewport, "cameraFocusToolbar").visible)
            // The orbital mode on its own does not light a disabled button.
            viewport.enableOrbitalCamera()
            compare(part(viewport, "orbitalCameraButton").highlighted, data.enabled[1])
        }

        function test_nearFromTheFreeCameraMovesTheHighlight() {
            const viewport = withCarCamera()
            part(viewport, "freeCameraButton").clicked()
            verify(part(viewport, "freeCameraButton").highlighted)
            verify(!part(viewport, "focusCarButton").highlighted)
            verify(part(viewport, "manualInputFocus").activeFocus)
            part(viewport, "nearCameraButton").clicked()
            compare(viewport.viewer.cameraPreset, 2)
            verify(!viewport.freeCamera)
            verify(!part(viewport, "freeCameraButton").highlighted)
            verify(part(viewport, "nearCameraButton").highlighted)
            viewport.focusCuboid(Qt.vector3d(0, 0, 0), Qt.vector3d(1, 1, 1))
            verify(!part(viewport, "nearCameraButton").highlighted)
            verify(part(viewport, "focusObjectButton").enabled)
            verify(part(viewport, "focusObjectButton").highlighted)
        }

        function test_overlaysWaitForAMap() {
            const viewport = makeViewport()
            verify(!part(viewport, "cameraFocusToolbar").visible)
            verify(!part(viewport, "scriptedTelemetry").visible)
            verify(part(viewport, "raceViewerHeader").visible)
            verify(part(viewport, "playbackDock").visible)
            verify(part(viewport, "viewerLoadingColumn").visible)
            viewport.viewer.loaded = true
            verify(part(viewport, "cameraFocusToolbar").visible)
            verify(!part(viewport, "viewerLoadingColumn").visible)
            viewport.exportingWhiteboardImage = true
            for (const name of ["cameraFocusToolbar", "scriptedTelemetry", "raceViewerHeader", "playbackDock"])
                verify(!part(viewport, name).visible, name)
        }

        function test_theRasterViewDrawsEachRenderMode_data() {
            // The collision surfaces come with their edges, which outline a
            // road on flat ground; the high-contrast mode shows the meshes
            // in their classes' debug colours.
            return [
                { tag: "textured", mode: "textured", batch: "trackVisualMaterial", filled: false, wire: false, carFilled: true },
                { tag: "neutral", mode: "neutral", batch: "", filled: true, wire: true, carFilled: true },
                { tag: "collision", mode: "collision", batch: "", filled: true, wire: true, carFilled: true },
                { tag: "material-debug", mode: "material-debug", batch: "trackVisualDebugMaterial", filled: false, wire: false,
                  carFilled: true },
                { tag: "wireframe", mode: "wireframe", batch: "", filled: false, wire: true, carFilled: false }
            ]
        }

        function test_theRasterViewDrawsEachRenderMode(data) {
            const ellipsoid = { position: Qt.vector3d(0, 0.5, 0), rotation: Qt.quaternion(1, 0, 0, 0),
                                radii: Qt.vector3d(1, 0.5, 2) }
            const asphalt = { materialClass: "Asphalt", debugColor: "#343434", baseTexture: "", roughness: 0.88,
                              metalness: 0, emissiveStrength: 0, vertexColors: false }
            const viewport = makeViewport({ loaded: true, runCount: 2, carEllipsoids: [ellipsoid, ellipsoid],
                                            visualMaterials: [asphalt],
                                            visualBatches: [{ materialBindingIndex: 0, defaultVisible: true }],
                                            runPoses: [{ position: Qt.vector3d(1, 0, 0), rotation: Qt.quaternion(1, 0, 0, 0), selected: true },
                                                       { position: Qt.vector3d(5, 0, 0), rotation: Qt.quaternion(1, 0, 0, 0), selected: false }] })
            viewport.shell.renderMode = data.mode
            const batch = sceneNodes(viewport, "trackVisualModel")[0]
            compare(batch.visible, data.batch !== "")
            if (data.batch !== "")
                compare(batch.materials[0].objectName, data.batch)
            if (data.mode === "material-debug")
                verify(Qt.colorEqual(batch.materials[0].diffuseColor, "#343434"))
            compare(sceneNodes(viewport, "trackFilledModel")[0].visible, data.filled)
            compare(sceneNodes(viewport, "trackWireModel")[0].visible, data.wire)
            const roots = sceneNodes(viewport, "runCarRoot")
            compare(roots.length, 2)
            compare(roots.map(root => root.visible), [false, true])
            compare(roots[1].position, Qt.vector3d(5, 0, 0))
            const runParts = sceneNodes(roots[1], "runCarFilledModel")
            compare(runParts.length, 2)
            compare(runParts[0].visible, data.carFilled)
            const wires = sceneNodes(roots[1], "runCarWireModel")
            compare(wires[0].visible, !data.carFilled)
            verify(Qt.colorEqual(wires[0].materials[0].diffuseColor, "#3d8dff"))
            compare(sceneNodes(viewport, "runCarEllipsoidNode")[0].scale, Qt.vector3d(1, 0.5, 2))
            verify(sceneNodes(viewport, "selectedRunCarRoot")[0].visible)
        }

        function test_theInternalCameraHidesTheSelectedCar() {
            const viewport = withCarCamera()
            const selected = sceneNodes(viewport, "selectedRunCarRoot")[0]
            viewport.viewer.cameraPreset = 3
            verify(!selected.visible)
            viewport.enableOrbitalCamera()
            verify(selected.visible)
            viewport.viewer.loaded = false
            verify(!selected.visible)
        }

        function test_trajectoriesAndBatchesFollowTheirEntries() {
            const viewport = makeViewport({
                loaded: true,
                trajectoryPaths: [{ color: "#58a6ff", opacity: 0.9 }, { color: "#41c979", opacity: 0.94, visible: false }],
                visualMaterials: [{ baseTexture: "qrc:/materials/asphalt_base.png", roughness: 0.88, metalness: 0,
                                    emissiveStrength: 0, vertexColors: false },
                                  { baseTexture: "qrc:/materials/turbo_base.png", roughness: 0.3, metalness: 0.18,
                                    emissiveStrength: 0.55, vertexColors: true }],
                visualBatches: [{ materialBindingIndex: 0, defaultVisible: true },
                                { materialBindingIndex: 1, defaultVisible: true },
                                { materialBindingIndex: 4, defaultVisible: true },
                                { materialBindingIndex: 0, defaultVisible: false }]
            })
            const paths = sceneNodes(viewport, "trajectoryPathModel")
            compare(paths.map(path => path.visible), [true, false])
            const batches = sceneNodes(viewport, "trackVisualModel")
            compare(batches.map(batch => batch.visible), [true, true, true, false])
            compare(batches.map(batch => batch.materials.length), [1, 1, 0, 1])
            // Batches of one entry share its material.
            verify(batches[0].materials[0] === batches[3].materials[0])
            verify(batches[1].materials[0] instanceof DefaultMaterial)
            verify(batches[0].materials[0] instanceof PrincipledMaterial)
            compare(batches[1].materials[0].emissiveFactor, Qt.vector3d(0.55, 0.55, 0.55))
            viewport.shell.renderMode = "collision"
            verify(!batches[0].visible)
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtTest
import Quenwick
import "mocks"
import "TestSupport.js" as TestSupport

// The playback dock: when its controls are enabled, its transport icons,
// and starting and stopping manual driving.
Item {
    id: stage
    width: 600
    height: 200

    Component {
        id: viewerComponent
        MockViewportViewer {}
    }
    Component {
        id: rigComponent
        MockCameraRig {}
    }
    Component {
        id: controllerComponent
        MockCompactNumbers {}
    }
    Component {
        id: dockComponent
        PlaybackDock {}
    }
    Component {
        id: focusComponent
        FocusScope { width: 10; height: 10 }
    }

    QuenwickTestCase {
        name: "PlaybackDock"

        function makeDock(viewerProperties, controllerProperties) {
            const viewer = createTemporaryObject(viewerComponent, stage, viewerProperties || {})
            const rig = createTemporaryObject(rigComponent, stage, { viewer: viewer })
            const controller = createTemporaryObject(controllerComponent, stage, controllerProperties || {})
            const focus = createTemporaryObject(focusComponent, stage)
            const dock = createPanel(dockComponent, stage, {
                viewer: viewer, viewport: rig, controller: controller, inputFocus: focus
            })
            return { dock: dock, viewer: viewer, rig: rig, controller: controller, focus: focus }
        }

        function part(item, name) {
            return TestSupport.named(item, name)
        }

        function enabledStates(dock) {
            return ["jumpStartButton", "playPauseButton", "jumpEndButton", "manualDriveButton",
                    "takeOverOnInputCheckBox"].map(name => part(dock, name).enabled)
        }

        function test_controlsFollowTheViewer_data() {
            return [
                { tag: "no map", viewer: {}, controller: {}, enabled: [false, false, false, false, false] },
                { tag: "map without runs", viewer: { loaded: true }, controller: {},
                  enabled: [false, false, false, true, true] },
                { tag: "map with runs", viewer: { loaded: true, runCount: 2 }, controller: {},
                  enabled: [true, true, true, true, true] },
                { tag: "loading", viewer: { loaded: true, loading: true, runCount: 1 }, controller: {},
                  enabled: [true, true, true, false, false] },
                { tag: "searching", viewer: { loaded: true, runCount: 1 }, controller: { running: true },
                  enabled: [true, true, true, false, false] },
                { tag: "extracting", viewer: { loaded: true, runCount: 1 },
                  controller: { extractingReplayInputs: true }, enabled: [true, true, true, false, false] },
                { tag: "driving while searching", viewer: { loaded: true, runCount: 1, manualDriving: true },
                  controller: { running: true }, enabled: [false, false, false, true, false] }
            ]
        }

        function test_controlsFollowTheViewer(data) {
            const made = makeDock(data.viewer, data.controller)
            compare(enabledStates(made.dock), data.enabled)
            compare(part(made.dock, "manualDriveButton").text, made.viewer.manualDriving ? "Stop" : "Drive")
        }

        function test_transportCallsTheViewer() {
            const made = makeDock({ loaded: true, runCount: 1 })
            part(made.dock, "jumpStartButton").clicked()
            part(made.dock, "playPauseButton").clicked()
            part(made.dock, "jumpEndButton").clicked()
            compare(made.viewer.calls.map(call => call.name), ["jumpToStart", "togglePlayback", "jumpToEnd"])
        }

        function test_playIconFollowsPlayback() {
            const made = makeDock({ loaded: true, runCount: 1 })
            const button = part(made.dock, "playPauseButton")
            verify(part(made.dock, "playTransportIcon").visible)
            verify(!part(made.dock, "pauseTransportIcon").visible)
            compare(button.ToolTip.text, "Play")
            made.viewer.playing = true
            verify(!part(made.dock, "playTransportIcon").visible)
            verify(part(made.dock, "pauseTransportIcon").visible)
            compare(button.ToolTip.text, "Pause")
            // A disabled button draws its icon in the disabled text colour.
            made.viewer.runCount = 0
            compare(String(part(made.dock, "pauseTransportIcon").color), String(AppTheme.disabledText))
        }

        // A point inside each triangle, in the colour of the button's text,
        // also after the button changes state.
        function test_trianglesRepaintInTheTextColour_data() {
            return [
                { tag: "go to start", icon: "jumpStartTransportIcon", x: 11, y: 9 },
                { tag: "play", icon: "playTransportIcon", x: 8, y: 9 },
                { tag: "go to end", icon: "jumpEndTransportIcon", x: 7, y: 9 }
            ]
        }

        function test_trianglesRepaintInTheTextColour(data) {
            const made = makeDock({ loaded: true, runCount: 0 })
            const icon = part(made.dock, data.icon)
            const inside = () => {
                const point = icon.mapToItem(made.dock, data.x, data.y)
                return grabImage(made.dock).pixel(Math.round(point.x), Math.round(point.y))
            }
            tryVerify(() => Qt.colorEqual(inside(), AppTheme.disabledText), 2000, "disabled " + inside())
            made.viewer.runCount = 1
            tryVerify(() => Qt.colorEqual(inside(), AppTheme.text), 2000, "enabled " + inside())
        }

        function test_aStartedDriveFocusesTheCarAndTakesTheKeys() {
            const made = makeDock({ loaded: true, manualDriveStarts: true })
            part(made.dock, "manualDriveButton").clicked()
            verify(made.viewer.manualDriving)
            compare(made.rig.focusCurrentCarCalls, 1)
            verify(made.focus.activeFocus)
            compare(part(made.dock, "manualDriveButton").text, "Stop")

            part(made.dock, "manualDriveButton").clicked()
            verify(!made.viewer.manualDriving)
            compare(made.viewer.callsOf("stopManualDrive").length, 1)
            compare(made.rig.focusCurrentCarCalls, 1)
        }

        function test_aRefusedDriveLeavesCameraAndFocus() {
            const made = makeDock({ loaded: true, manualDriveStarts: false })
            made.rig.freeCamera = true
            part(made.dock, "manualDriveButton").clicked()
            compare(made.viewer.callsOf("startManualDrive").length, 1)
            compare(made.rig.focusCurrentCarCalls, 0)
            verify(made.rig.freeCamera)
            verify(!made.focus.activeFocus)
        }

        function test_takeOverWritesTheViewer() {
            const made = makeDock({ loaded: true })
            const box = part(made.dock, "takeOverOnInputCheckBox")
            mouseClick(box)
            verify(made.viewer.takeOverOnInput)
            made.viewer.takeOverOnInput = false
            verify(!box.checked)
        }
    }
}

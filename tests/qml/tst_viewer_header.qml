import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtTest
import Quenwick
import "mocks"
import "TestSupport.js" as TestSupport

// The viewer header: its subtitle, the widths of its two width classes, the
// rules of its controls and the run selector's synchronisation.
Item {
    id: stage
    width: 900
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
        id: shellComponent
        MockViewerShell {}
    }
    Component {
        id: controllerComponent
        MockCompactNumbers {}
    }
    Component {
        id: headerComponent
        ViewerHeader {}
    }

    QuenwickTestCase {
        name: "ViewerHeader"

        function makeHeader(viewerProperties, width) {
            const viewer = createTemporaryObject(viewerComponent, stage, viewerProperties || {})
            const rig = createTemporaryObject(rigComponent, stage, { viewer: viewer })
            const shell = createTemporaryObject(shellComponent, stage)
            const controller = createTemporaryObject(controllerComponent, stage)
            const header = createPanel(headerComponent, stage, {
                viewer: viewer, viewport: rig, shell: shell, controller: controller, width: width || 900
            })
            return { header: header, viewer: viewer, rig: rig, shell: shell }
        }

        function part(header, name) {
            return TestSupport.named(header, name)
        }

        function test_subtitleShowsStatusUntilAMapIsLoaded() {
            const made = makeHeader({ statusText: "Waiting to load selected map..." })
            const subtitle = part(made.header, "raceViewerSubtitle")
            compare(subtitle.text, "Waiting to load selected map...")
            made.viewer.visualTriangleCount = 1234567
            made.viewer.visualBatchCount = 842
            made.viewer.loaded = true
            compare(subtitle.text, "1.23M triangles · 842 batches · 60 FPS")
            made.viewer.visualTriangleCount = 0
            compare(subtitle.text, "0 triangles · 842 batches · 60 FPS")
        }

        function test_widthClasses_data() {
            return [
                { tag: "compact at 649", width: 649, title: 100, runs: 118, clear: 82, modes: 140, reset: 86 },
                // The title block gives up its minimum before a control leaves
                // the header: 650 less the margins, the spacing and the others'
                // least widths (30, 118, 100, 140 and 86) leaves 98.
                { tag: "wide at 650", width: 650, title: 98, runs: 160, clear: 104, modes: 180, reset: 100 },
                { tag: "wide at 900", width: 900, title: 150, runs: 160, clear: 104, modes: 180, reset: 100 }
            ]
        }

        function test_widthClasses(data) {
            const made = makeHeader({ selectedRunId: "best" }, data.width)
            compare(made.header.compact, data.width < 650)
            compare(part(made.header, "raceViewerTitleBlock").Layout.minimumWidth, data.title)
            compare(part(made.header, "runSelector").Layout.preferredWidth, data.runs)
            compare(part(made.header, "clearPreviewTrajectoriesButton").Layout.preferredWidth, data.clear)
            compare(part(made.header, "renderModeSelector").Layout.preferredWidth, data.modes)
            compare(part(made.header, "resetViewButton").Layout.preferredWidth, data.reset)
        }

        function test_controlsStayInsideTheHeader_data() {
            return [
                { tag: "room for the wide widths", width: 900, widths: [160, 104, 180, 100] },
                { tag: "a little too narrow for them", width: 780, widths: null }
            ]
        }

        function test_controlsStayInsideTheHeader(data) {
            const made = makeHeader({ selectedRunId: "best" }, data.width)
            const names = ["runSelector", "clearPreviewTrajectoriesButton", "renderModeSelector", "resetViewButton"]
            waitForRendering(made.header)
            const reset = part(made.header, "resetViewButton")
            verify(reset.mapToItem(made.header, reset.width, 0).x <= data.width - 14 + 0.5)
            if (data.widths)
                compare(names.map(name => part(made.header, name).width), data.widths)
            verify(part(made.header, "raceViewerTitleBlock").width >= 150)
        }

        function test_clearPreviewsFollowsTheBestRun_data() {
            return [
                { tag: "best with previews", run: "best", previews: true, visible: true, enabled: true },
                { tag: "best without previews", run: "best", previews: false, visible: true, enabled: false },
                { tag: "another run", run: "preview", previews: true, visible: false, enabled: false }
            ]
        }

        function test_clearPreviewsFollowsTheBestRun(data) {
            const made = makeHeader({ selectedRunId: data.run, previews: data.previews, trajectoryPaths: [{}] })
            const button = part(made.header, "clearPreviewTrajectoriesButton")
            compare(button.visible, data.visible)
            compare(button.enabled, data.enabled)
            if (data.enabled) {
                button.clicked()
                compare(made.viewer.callsOf("clearPreviewTrajectories").length, 1)
                made.viewer.manualDriving = true
                verify(!button.enabled)
            }
        }

        function test_trajectoryToggleFollowsTheSelectedRun() {
            const made = makeHeader({ selectedRunId: "best", trajectoryRuns: { best: false } })
            const toggle = part(made.header, "trajectoryVisibilityToggle")
            verify(toggle.enabled)
            verify(!toggle.checked)
            compare(toggle.ToolTip.text, "Show selected run trajectory")
            mouseClick(toggle)
            compare(made.viewer.callsOf("setTrajectoryVisibleForRun")[0].args, ["best", true])

            // The rules are read again when the trajectory list changes.
            made.viewer.trajectoryRuns = { best: true }
            made.viewer.trajectoryPaths = [{ kind: "best" }]
            verify(toggle.checked)
            compare(toggle.ToolTip.text, "Hide selected run trajectory")

            made.viewer.selectedRunId = "other"
            verify(!toggle.enabled)
            verify(!toggle.checked)
        }

        function test_runSelectorShowsAndWritesTheSelection() {
            const runs = [{ id: "preview", name: "Inputs" }, { id: "best", name: "Best" }]
            const made = makeHeader({ runOptions: runs, runCount: 2, selectedRunId: "best" })
            const selector = part(made.header, "runSelector")
            compare(selector.currentText, "Best")
            made.viewer.selectedRunId = "preview"
            compare(selector.currentText, "Inputs")
            selector.activated(1)
            compare(made.viewer.selectedRunId, "best")

            // A replaced list shows the selected run after the event-loop turn.
            made.viewer.runOptions = [{ id: "manual", name: "Manual" }, { id: "preview", name: "Inputs" },
                                      { id: "best", name: "Best" }]
            tryCompare(selector, "currentText", "Best")

            // An id the list does not hold keeps the current entry.
            made.viewer.selectedRunId = "gone"
            compare(selector.currentText, "Best")
            made.viewer.manualDriving = true
            verify(!selector.enabled)
        }

        function test_renderModesWriteTheWindow() {
            const made = makeHeader()
            const selector = part(made.header, "renderModeSelector")
            verify(!selector.enabled)
            compare(selector.count, 5)
            compare(selector.currentText, "Textured")
            made.viewer.loaded = true
            verify(selector.enabled)
            const values = []
            for (let index = 0; index < selector.count; ++index)
                values.push(selector.valueAt(index))
            compare(values, ["textured", "neutral", "collision", "wireframe", "material-debug"])
            selector.currentIndex = 3
            selector.activated(3)
            compare(made.shell.renderMode, "wireframe")

            made.header.rayTracingSupported = true
            compare(selector.valueAt(1), "textured-rt")
        }

        function test_resetViewRestoresTheOrbitAndFocusesTheCar() {
            const made = makeHeader({ loaded: true })
            made.rig.orbitYaw = 120
            made.rig.orbitPitch = 40
            made.rig.orbitDistance = 200
            part(made.header, "resetViewButton").clicked()
            compare(made.rig.orbitYaw, 35)
            compare(made.rig.orbitPitch, -20)
            compare(made.rig.orbitDistance, 38)
            compare(made.rig.focusCurrentCarCalls, 1)
        }
    }
}

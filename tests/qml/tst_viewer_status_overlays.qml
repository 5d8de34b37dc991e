import QtQuick
import QtTest
import Quenwick
import "mocks"
import "TestSupport.js" as TestSupport

// The viewport's smaller overlays: the manual drive key caps, the loading
// column, the checkpoint splits and the scripted telemetry panel.
Item {
    id: stage
    width: 800
    height: 700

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
        id: statusComponent
        ManualDriveStatus {}
    }
    Component {
        id: loadingComponent
        ViewerLoadingColumn {}
    }
    Component {
        id: splitsComponent
        CheckpointSplitOverlay {}
    }
    Component {
        id: telemetryComponent
        ScriptedTelemetry {}
    }

    QuenwickTestCase {
        name: "ViewerStatusOverlays"

        function cleanup() {
            destroyPanels()
            AppTheme.dark = false
        }

        function part(item, name) {
            return TestSupport.named(item, name)
        }

        function makeViewer(properties) {
            return createTemporaryObject(viewerComponent, stage, properties || {})
        }

        function test_keyCapsLightWithTheirInputs() {
            const viewer = makeViewer({ manualDriving: true, manualLeft: true, manualAccelerate: true })
            const status = createPanel(statusComponent, stage, { viewer: viewer })
            compare(status.width, 238)
            compare(status.height, 36)
            const lit = ["manualLeftKeyCap", "manualAccelerateKeyCap", "manualBrakeKeyCap", "manualRightKeyCap"]
                .map(name => part(status, name).lit)
            compare(lit, [true, true, false, false])
            compare(String(part(status, "manualLeftKeyCap").color), String(AppTheme.accent))
            compare(String(part(status, "manualBrakeKeyCap").color), String(AppTheme.viewerOverlayControl))
            viewer.manualRight = true
            verify(part(status, "manualRightKeyCap").lit)
        }

        function test_loadingColumnShowsOneSituation_data() {
            return [
                { tag: "before any load", viewer: {}, spinner: false, message: "prompt", status: false },
                { tag: "loading", viewer: { loading: true, statusText: "Loading map geometry and materials..." },
                  spinner: true, message: "Loading map geometry and materials...", status: false },
                { tag: "after a failed load", viewer: { statusText: "Map load failed: no such file" },
                  spinner: false, message: "prompt", status: true }
            ]
        }

        function test_loadingColumnShowsOneSituation(data) {
            const viewer = makeViewer(data.viewer)
            const column = createPanel(loadingComponent, stage, { viewer: viewer, width: 430 })
            const prompt = "Select a replay or challenge and load its map from the settings panel."
            compare(part(column, "viewerLoadingIndicator").visible, data.spinner)
            compare(part(column, "viewerLoadingMessage").text, data.message === "prompt" ? prompt : data.message)
            compare(part(column, "viewerStatusLabel").visible, data.status)
            if (data.status)
                compare(part(column, "viewerStatusLabel").text, viewer.statusText)
        }

        function test_aFailedLoadIsTintedByTheme() {
            const viewer = makeViewer({ statusText: "Map load failed" })
            const column = createPanel(loadingComponent, stage, { viewer: viewer, width: 430 })
            const label = part(column, "viewerStatusLabel")
            verify(Qt.colorEqual(label.color, "#e19b9b"))
            AppTheme.dark = true
            verify(Qt.colorEqual(label.color, "#f0a19e"))
        }

        function split(index, timeMs, finish) {
            return { label: finish ? "Finish" : "CP " + index, time: (timeMs / 1000).toFixed(3), timeMs: timeMs,
                     isFinish: finish === true, index: finish ? 0 : index }
        }

        function splitsOf(count, finish) {
            const rows = []
            for (let index = 1; index <= count; ++index)
                rows.push(split(index, index * 1000))
            if (finish)
                rows.push(split(0, count * 1000 + 500, true))
            return rows
        }

        function makeSplits(rows, dockTop) {
            const viewer = makeViewer({ checkpointSplits: rows })
            return createPanel(splitsComponent, stage, { viewer: viewer, y: 100, dockTop: dockTop })
        }

        function test_panelHeightFollowsRowsAndRoom_data() {
            return [
                { tag: "one row", rows: 1, dockTop: 700, height: 74 },
                { tag: "seven rows", rows: 7, dockTop: 700, height: 290 },
                { tag: "eight rows stop at the limit", rows: 8, dockTop: 700, height: 310 },
                { tag: "the dock comes close", rows: 8, dockTop: 300, height: 188 },
                { tag: "no room at all", rows: 3, dockTop: 90, height: 0 }
            ]
        }

        function test_panelHeightFollowsRowsAndRoom(data) {
            const overlay = makeSplits(splitsOf(data.rows), data.dockTop)
            verify(overlay.visible)
            compare(overlay.width, 198)
            compare(overlay.height, data.height)
        }

        function test_hiddenWithoutSplitsOrWhileExporting() {
            const overlay = makeSplits([], 700)
            verify(!overlay.visible)
            overlay.viewer.checkpointSplits = splitsOf(1)
            verify(overlay.visible)
            overlay.exporting = true
            verify(!overlay.visible)
        }

        function test_newRowsScrollIntoView() {
            const overlay = makeSplits(splitsOf(2), 700)
            const list = part(overlay, "checkpointSplitList")
            compare(list.contentY, 0)
            overlay.viewer.checkpointSplits = splitsOf(12, true)
            tryVerify(() => Math.abs(list.contentY + list.height - list.contentHeight) < 1)
            // Seeking back removes rows again.
            overlay.viewer.checkpointSplits = splitsOf(1)
            compare(list.count, 1)
            // The list lays its rows out before the next frame.
            tryCompare(overlay, "height", 74)
        }

        function test_finishRowIsGreenInBothThemes_data() {
            return [
                { tag: "light", dark: false, background: "#d8f2e1", text: "#23683b" },
                { tag: "dark", dark: true, background: "#244b34", text: "#8ee1ac" }
            ]
        }

        function test_finishRowIsGreenInBothThemes(data) {
            AppTheme.dark = data.dark
            const overlay = makeSplits(splitsOf(1, true), 700)
            const list = part(overlay, "checkpointSplitList")
            tryCompare(list, "count", 2)
            const checkpoint = part(overlay, "checkpointSplitRow_0")
            const finish = part(overlay, "checkpointSplitRow_1")
            verify(Qt.colorEqual(checkpoint.color, "transparent"))
            verify(Qt.colorEqual(finish.color, data.background))
            verify(Qt.colorEqual(part(overlay, "checkpointSplitLabel_1").color, data.text))
            verify(Qt.colorEqual(part(overlay, "checkpointSplitTime_1").color, data.text))
            compare(part(overlay, "checkpointSplitLabel_1").font.weight, Font.DemiBold)
            compare(part(overlay, "checkpointSplitLabel_0").font.weight, Font.Normal)
            compare(part(overlay, "checkpointSplitLabel_1").text, "Finish")
            verify(Qt.colorEqual(part(overlay, "checkpointSplitTime_0").color, AppTheme.viewerOverlayMuted))
        }

        function makeTelemetry(script) {
            const viewer = makeViewer({ telemetryScript: script })
            const rig = createTemporaryObject(rigComponent, stage, { viewer: viewer })
            const shell = createTemporaryObject(shellComponent, stage)
            return createPanel(telemetryComponent, stage, { viewer: viewer, viewport: rig, shell: shell })
        }

        function test_telemetryPanelSize_data() {
            const longLine = "word ".repeat(400)
            return [
                { tag: "empty", script: "", width: 220, height: 38 },
                { tag: "short", script: "Camera {camera.x:2}", width: 220, height: 38 },
                // The text stops at 430 px: with the button, the spacing and the margins, 476.
                { tag: "very long", script: longLine, width: 476, height: 150 }
            ]
        }

        function test_telemetryPanelSize(data) {
            const panel = makeTelemetry(data.script)
            // The wrapped height is known once the layout has placed the text.
            tryCompare(panel, "height", data.height)
            compare(panel.width, data.width)
        }

        function test_telemetryFollowsTheCameraAndOpensTheEditor() {
            const panel = makeTelemetry("Camera {camera.x:2}")
            const text = part(panel, "scriptedTelemetryText")
            compare(text.text, "Camera 1.50")
            panel.viewport.sceneCameraPosition = Qt.vector3d(-7.25, 0, 0)
            compare(text.text, "Camera -7.25")
            compare(text.Accessible.description, "Camera -7.25")
            part(panel, "editTelemetryButton").clicked()
            compare(panel.shell.telemetryEditorOpenings, 1)
        }
    }
}

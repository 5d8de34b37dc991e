import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quenwick.Viewer
import "window/ManualDriveKeys.js" as ManualDriveKeys

// The program's one window. It holds only what several panels share; every
// value shown is a binding on the controller, the viewer or this window.
ApplicationWindow {
    id: window
    objectName: "mainWindow"

    required property SearchController controller
    required property RaceViewerController viewer

    property string renderMode: "textured"
    property bool codeEditorExpanded: false
    readonly property bool rayTracingEnabled: renderMode === "textured-rt"
    property real measuredFps: 0
    property int framesSinceSample: 0
    readonly property var settingsWheelRedirectorObject: settingsPanel.wheelRedirector
    readonly property Item baseInputScriptEditor: settingsPanel.baseInputScriptEditor

    width: 1420
    height: 820
    minimumWidth: 1240
    minimumHeight: 580
    visible: true
    title: qsTr("Quenwick")
    color: AppTheme.window

    palette.window: AppTheme.window
    palette.windowText: AppTheme.text
    palette.text: AppTheme.text
    palette.brightText: AppTheme.text
    palette.buttonText: AppTheme.text
    palette.base: AppTheme.surface
    palette.alternateBase: AppTheme.surfaceAlternate
    palette.button: AppTheme.control
    palette.light: AppTheme.surfaceRaised
    palette.midlight: AppTheme.border
    palette.mid: AppTheme.borderStrong
    palette.dark: AppTheme.textFaint
    palette.placeholderText: AppTheme.textFaint
    palette.shadow: AppTheme.scrim
    palette.highlight: AppTheme.accent
    palette.highlightedText: AppTheme.textOnAccent
    palette.toolTipBase: AppTheme.tooltipBackground
    palette.toolTipText: AppTheme.tooltipText

    Binding {
        target: AppTheme
        property: "dark"
        value: window.controller.darkMode
    }

    function runColor(index) {
        const colours = ["#ff8a3d", "#3d8dff", "#63c77b", "#c57aeb", "#e7c24f", "#54c7c1"]
        const slot = Math.max(0, Math.floor(index)) % colours.length
        return colours[slot]
    }

    function stepViewerTick(delta) {
        if (!viewer.loaded)
            return
        viewer.pause()
        viewer.currentTick = viewer.currentTick + delta
    }

    function manualControlForKey(key) {
        return ManualDriveKeys.controlForKey(key)
    }

    function manualActionForKey(key) {
        return ManualDriveKeys.actionForKey(key)
    }

    function handleManualActionKey(key, active, autoRepeat) {
        if (!viewer.manualDriving)
            return false
        const action = manualActionForKey(key)
        if (action === "")
            return false
        // Consumed on press, repeat and release alike, but acts once a press.
        if (active && !autoRepeat) {
            if (action === "give-up")
                viewer.giveUpManualDrive()
            else
                viewer.respawnManualDrive()
        }
        return true
    }

    function handleManualKey(event, active) {
        if (!viewer.manualDriving && !(viewer.takeOverOnInput && viewer.playing))
            return
        if (handleManualActionKey(event.key, active, event.isAutoRepeat)) {
            event.accepted = true
            return
        }
        const control = manualControlForKey(event.key)
        if (control === "")
            return
        event.accepted = true
        if (!event.isAutoRepeat)
            viewer.setManualInput(control, active)
    }

    function commitBaseInputScript() {
        const editor = baseInputScriptEditor
        if (editor && editor.holdsScript && editor.text !== controller.baseInputScript)
            controller.baseInputScript = editor.text
    }

    // Local typing first, then the controller's committed history.
    function undoBaseInputScript() {
        const editor = baseInputScriptEditor
        if (editor.holdsScript && editor.text !== controller.baseInputScript)
            editor.undo()
        else
            controller.undoBaseInputScript()
    }

    onActiveChanged: {
        // No key stays held while another window has the keyboard. A viewer
        // without manual driving holds none.
        if (active)
            return
        viewport.releaseFreeMovement()
        if (typeof viewer.releaseManualInputs === "function")
            viewer.releaseManualInputs()
    }

    readonly property bool tickStepsEnabled: viewer.runCount > 0 && !viewer.manualDriving
                                             && !viewport.freeCamera
                                             && !(viewer.takeOverOnInput && viewer.playing)

    Shortcut {
        objectName: "stepBackwardShortcut"
        sequences: ["Left"]
        context: Qt.ApplicationShortcut
        autoRepeat: true
        enabled: window.tickStepsEnabled
        onActivated: window.stepViewerTick(-1)
    }

    Shortcut {
        objectName: "stepForwardShortcut"
        sequences: ["Right"]
        context: Qt.ApplicationShortcut
        autoRepeat: true
        enabled: window.tickStepsEnabled
        onActivated: window.stepViewerTick(1)
    }

    Shortcut {
        objectName: "saveBaseInputScriptShortcut"
        sequences: [StandardKey.Save]
        context: Qt.ApplicationShortcut
        enabled: window.baseInputScriptEditor !== null && window.baseInputScriptEditor.activeFocus
        onActivated: window.commitBaseInputScript()
    }

    Shortcut {
        objectName: "undoBaseInputScriptShortcut"
        sequences: [StandardKey.Undo]
        context: Qt.ApplicationShortcut
        enabled: window.baseInputScriptEditor !== null && window.baseInputScriptEditor.activeFocus
                 && window.baseInputScriptEditor.holdsScript
                 && (window.baseInputScriptEditor.text !== window.controller.baseInputScript
                     || window.controller.canUndoBaseInputScript)
        onActivated: window.undoBaseInputScript()
    }

    // Counts the frames the window makes anyway: a frame animation would
    // ask for one frame after another and keep an idle window drawing.
    Connections {
        objectName: "frameRateMonitor"
        target: window
        enabled: window.visible
        function onAfterAnimating() { window.framesSinceSample += 1 }
    }

    Timer {
        // A new figure in the header is drawn in a frame of its own, which
        // the next sample leaves out: otherwise an idle window would show
        // 1 and 0 in turn, each change drawing the frame that makes the next.
        property bool shownFigureChanged: false

        interval: 1000
        repeat: true
        running: window.visible
        onTriggered: {
            const frames = Math.max(0, window.framesSinceSample - (shownFigureChanged ? 1 : 0))
            shownFigureChanged = Math.round(frames) !== Math.round(window.measuredFps)
            window.measuredFps = frames
            window.framesSinceSample = 0
        }
    }

    ReplaceBaseInputScriptDialog {
        id: replaceBaseInputScriptDialog
        controller: window.controller
    }

    TelemetryEditorDialog {
        id: telemetryEditorDialog
        viewer: window.viewer
        viewport: viewport
        windowWidth: window.width
    }

    function openTelemetryEditor() {
        telemetryEditorDialog.open()
    }

    SplitView {
        id: splitView
        objectName: "mainSplitView"
        anchors.fill: parent
        orientation: Qt.Horizontal

        Rectangle {
            id: workspace
            objectName: "workspaceContent"
            color: AppTheme.window
            visible: !window.codeEditorExpanded
            SplitView.fillWidth: true
            SplitView.minimumWidth: 680

            RowLayout {
                anchors.fill: parent
                spacing: 0

                TimelinePanel {
                    viewer: window.viewer
                    Layout.preferredWidth: 252
                    Layout.minimumWidth: 220
                    Layout.maximumWidth: 300
                    Layout.fillHeight: true
                }

                Rectangle {
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                    color: AppTheme.border
                }

                RaceViewport {
                    id: viewport
                    objectName: "raceViewport"
                    viewer: window.viewer
                    controller: window.controller
                    shell: window
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
            }
        }

        SettingsPanel {
            id: settingsPanel
            shell: window
            controller: window.controller
            viewer: window.viewer
            viewport: viewport
            replaceBaseInputScriptDialog: replaceBaseInputScriptDialog
            SplitView.fillWidth: window.codeEditorExpanded
            SplitView.preferredWidth: window.codeEditorExpanded ? window.width : 390
            SplitView.minimumWidth: window.codeEditorExpanded ? 0 : 340
            SplitView.maximumWidth: window.codeEditorExpanded ? window.width : 480
        }
    }
}

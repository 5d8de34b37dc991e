import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ".." as Ui
import "../settings" as Settings

// The band across the top of the viewport: title and scene statistics (or the
// viewer's status before a map is loaded), and what the viewport shows.
Rectangle {
    id: header
    objectName: "raceViewerHeader"

    required property QtObject viewer
    property var controller: null
    property var shell: null
    property var viewport: null
    // The ray-traced view's state, when the window has one.
    property bool rayTracingSupported: false
    property string rayTracingStatus: ""

    readonly property bool compact: width < 650
    // What the title block may take with every other control at its minimum.
    readonly property real titleRoom: {
        let controls = 0
        let shown = 0
        for (const control of [trajectoryVisibilityToggle, runSelector, clearPreviewTrajectoriesButton,
                               renderModeSelector, resetViewButton]) {
            if (control.visible) {
                controls += control.Layout.fillWidth ? control.Layout.minimumWidth : control.Layout.preferredWidth
                shown += 1
            }
        }
        return width - headerControlsRow.anchors.leftMargin - headerControlsRow.anchors.rightMargin
               - shown * headerControlsRow.spacing - controls
    }
    // The controls keep their widths while they fit; a viewport a little too
    // narrow for the wide ones narrows them towards the compact widths rather
    // than pushing the last one out of view.
    readonly property string selectedRunId: viewer.selectedRunId
    // Read so the rules follow the trajectory list as well as the selection.
    readonly property var trajectories: viewer.trajectoryPaths
    readonly property bool selectedRunHasTrajectory: {
        void trajectories
        return viewer.hasTrajectoryForRun(selectedRunId)
    }
    readonly property bool selectedRunTrajectoryVisible: {
        void trajectories
        return viewer.trajectoryVisibleForRun(selectedRunId)
    }
    readonly property bool previewsClearable: {
        void trajectories
        return viewer.hasPreviewTrajectories()
    }

    function subtitle() {
        if (!viewer.loaded)
            return viewer.statusText
        const triangles = controller ? controller.formatCompactNumber(viewer.visualTriangleCount)
                                     : String(viewer.visualTriangleCount)
        const batches = controller ? controller.formatCompactNumber(viewer.visualBatchCount)
                                   : String(viewer.visualBatchCount)
        const fps = shell ? Math.round(shell.measuredFps) : 0
        return qsTr("%1 triangles · %2 batches · %3 FPS").arg(triangles).arg(batches).arg(fps)
    }

    function resetView() {
        viewport.orbitYaw = 35
        viewport.orbitPitch = -20
        viewport.orbitDistance = 38
        viewport.focusCurrentCar()
    }

    // Makes the run selector show the selected run; an unknown id keeps the
    // current entry.
    function synchronizeRunSelector() {
        const index = runSelector.indexOfValue(viewer.selectedRunId)
        if (index >= 0 && index !== runSelector.currentIndex)
            runSelector.currentIndex = index
    }

    height: 52
    color: Ui.AppTheme.viewerOverlay

    Connections {
        target: header.viewer
        function onSelectedRunChanged() { header.synchronizeRunSelector() }
        function onRunsChanged() { runSelectorSync.restart() }
    }

    // Several list changes in one event-loop turn synchronise once, after
    // the combo box has taken its new model.
    Timer {
        id: runSelectorSync
        interval: 0
        onTriggered: header.synchronizeRunSelector()
    }

    RowLayout {
        id: headerControlsRow
        objectName: "headerControlsRow"
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 10

        ColumnLayout {
            id: raceViewerTitleBlock
            objectName: "raceViewerTitleBlock"
            Layout.fillWidth: true
            // The subtitle whole where the controls can narrow to make room;
            // never so wide that the controls are pushed out of the header.
            Layout.minimumWidth: Math.max(0, Math.min(header.titleRoom,
                                                      Math.max(header.compact ? 100 : 150,
                                                               raceViewerSubtitle.implicitWidth)))
            Layout.alignment: Qt.AlignVCenter
            spacing: 0

            Label {
                objectName: "raceViewerTitle"
                Layout.fillWidth: true
                text: qsTr("Race Viewer")
                elide: Text.ElideRight
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: Ui.AppTheme.viewerOverlayText
            }

            Label {
                id: raceViewerSubtitle
                objectName: "raceViewerSubtitle"
                Layout.fillWidth: true
                text: header.subtitle()
                font.pixelSize: 11
                color: Ui.AppTheme.viewerOverlayMuted
                elide: Text.ElideRight
            }
        }

        Ui.ThemedCheckBox {
            id: trajectoryVisibilityToggle
            objectName: "trajectoryVisibilityToggle"
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            Layout.alignment: Qt.AlignVCenter
            enabled: header.selectedRunHasTrajectory && !header.viewer.manualDriving
            checked: header.selectedRunTrajectoryVisible
            Accessible.name: qsTr("Show selected run trajectory")
            ToolTip.visible: hovered
            ToolTip.delay: 350
            ToolTip.text: checked ? qsTr("Hide selected run trajectory") : qsTr("Show selected run trajectory")
            onClicked: {
                header.viewer.setTrajectoryVisibleForRun(header.viewer.selectedRunId, checked)
                // The viewer's state stays what the box shows.
                checked = Qt.binding(() => header.selectedRunTrajectoryVisible)
            }
        }

        Settings.StyledComboBox {
            id: runSelector
            objectName: "runSelector"
            Layout.preferredWidth: header.compact ? 118 : 160
            Layout.minimumWidth: 118
            Layout.maximumWidth: Layout.preferredWidth
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            model: header.viewer.runOptions
            textRole: "name"
            valueRole: "id"
            enabled: count > 0 && !header.viewer.manualDriving
            onModelChanged: runSelectorSync.restart()
            onActivated: index => header.viewer.selectedRunId = valueAt(index)
            Component.onCompleted: header.synchronizeRunSelector()
        }

        Ui.ThemedButton {
            id: clearPreviewTrajectoriesButton
            objectName: "clearPreviewTrajectoriesButton"
            Layout.preferredWidth: header.compact ? 82 : 104
            // Its label whole while the header is wide.
            Layout.minimumWidth: header.compact ? 82 : 100
            Layout.maximumWidth: Layout.preferredWidth
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: qsTr("Clear previews")
            font.pixelSize: 10
            visible: header.selectedRunId === "best"
            enabled: visible && header.previewsClearable && !header.viewer.manualDriving
            ToolTip.visible: hovered
            ToolTip.delay: 350
            ToolTip.text: qsTr("Remove all search preview trajectories")
            onClicked: header.viewer.clearPreviewTrajectories()
        }

        Settings.StyledComboBox {
            id: renderModeSelector
            objectName: "renderModeSelector"
            Layout.preferredWidth: header.compact ? 140 : 180
            Layout.minimumWidth: 140
            Layout.maximumWidth: Layout.preferredWidth
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            textRole: "text"
            valueRole: "value"
            enabled: header.viewer.loaded
            model: {
                const modes = [{ text: qsTr("Textured"), value: "textured" }]
                if (header.rayTracingSupported)
                    modes.push({ text: qsTr("Textured (RT)"), value: "textured-rt" })
                modes.push({ text: qsTr("Neutral"), value: "neutral" },
                           { text: qsTr("Collision"), value: "collision" },
                           { text: qsTr("Wireframe"), value: "wireframe" },
                           { text: qsTr("High Contrast"), value: "material-debug" })
                return modes
            }
            ToolTip.visible: hovered && currentValue === "textured-rt"
            ToolTip.delay: 350
            ToolTip.text: header.rayTracingStatus
            onActivated: index => {
                if (header.shell)
                    header.shell.renderMode = valueAt(index)
            }
        }

        Ui.ThemedButton {
            id: resetViewButton
            objectName: "resetViewButton"
            Layout.preferredWidth: header.compact ? 86 : 100
            Layout.minimumWidth: 86
            Layout.maximumWidth: Layout.preferredWidth
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: qsTr("Reset view")
            enabled: header.viewer.loaded
            onClicked: header.resetView()
        }
    }
}

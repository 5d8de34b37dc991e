import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quenwick.Viewer
import ".." as Ui

// The right-hand pane: sources, the base input script, the theme and the
// two tool tabs, with the search's run controls docked at the bottom while
// the search tab is shown. It keeps only the current tab; the rest is the
// controller's and the viewer's.
Rectangle {
    id: settingsPanel
    objectName: "settingsPanel"

    property var shell
    property var controller
    property var viewer
    property var viewport
    property var replaceBaseInputScriptDialog
    readonly property Item wheelRedirector: settingsWheelRedirector
    readonly property Item baseInputScriptEditor: baseInputScriptSection.editor
    readonly property bool idle: !controller.running && !controller.extractingReplayInputs

    color: Ui.AppTheme.panel

    ScrollView {
        id: settingsScroll
        objectName: "settingsScroll"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: searchRunControls.visible ? searchRunControls.top : parent.bottom
        clip: true
        contentWidth: availableWidth
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        ColumnLayout {
            width: settingsScroll.availableWidth
            spacing: 14

            Item { Layout.preferredHeight: 12 }

            PacksDirectorySection {
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                controller: settingsPanel.controller
                idle: settingsPanel.idle
            }

            MapSourceSection {
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                controller: settingsPanel.controller
                viewer: settingsPanel.viewer
                idle: settingsPanel.idle
                replaceBaseInputScriptDialog: settingsPanel.replaceBaseInputScriptDialog
            }

            BaseInputScriptSection {
                id: baseInputScriptSection
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                shell: settingsPanel.shell
                controller: settingsPanel.controller
                viewer: settingsPanel.viewer
                idle: settingsPanel.idle
            }

            RowLayout {
                objectName: "appearanceControls"
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                spacing: 8

                Label {
                    Layout.fillWidth: true
                    text: qsTr("Appearance")
                    color: Ui.AppTheme.textMuted
                    font.pixelSize: 11
                }
                Ui.ThemedSwitch {
                    id: darkModeToggle
                    objectName: "darkModeToggle"
                    text: qsTr("Dark mode")
                    Accessible.name: qsTr("Dark mode")
                    checked: settingsPanel.controller.darkMode
                    onToggled: settingsPanel.controller.darkMode = checked
                    ToolTip.visible: hovered
                    ToolTip.text: checked ? qsTr("Use the default light theme") : qsTr("Use the dark theme")
                }
            }

            TabBar {
                id: toolTabs
                objectName: "toolTabs"
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                background: Item {}

                Ui.ThemedTabButton {
                    objectName: "bruteforceTab"
                    text: qsTr("Bruteforce")
                }
                Ui.ThemedTabButton {
                    objectName: "codeDebuggerTab"
                    text: qsTr("Code")
                }

                onCurrentIndexChanged: {
                    if (currentIndex === 1) {
                        if (settingsPanel.viewer.loaded)
                            settingsPanel.viewer.startSimulationDebugger()
                    } else {
                        settingsPanel.shell.codeEditorExpanded = false
                        settingsPanel.viewer.stopSimulationDebugger()
                    }
                }
            }

            BruteforceTabContent {
                objectName: "bruteforceTabContent"
                Layout.fillWidth: true
                visible: toolTabs.currentIndex === 0
                controller: settingsPanel.controller
                viewer: settingsPanel.viewer
                viewport: settingsPanel.viewport
            }

            Item {
                id: simulationDebuggerPanelHost
                objectName: "simulationDebuggerPanelHost"
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.preferredHeight: settingsPanel.debuggerAvailable
                                        ? Math.max(simulationDebuggerLoader.panelImplicitHeight, settingsScroll.height - 185)
                                        : debuggerUnavailableLabel.implicitHeight
                visible: toolTabs.currentIndex === 1 && !settingsPanel.shell.codeEditorExpanded

                Label {
                    id: debuggerUnavailableLabel
                    objectName: "simulationDebuggerUnavailableLabel"
                    width: parent.width
                    visible: !settingsPanel.debuggerAvailable
                    text: qsTr("Native source debugging is not available yet: it needs a loaded map.")
                    color: Ui.AppTheme.textMuted
                    font.pixelSize: 11
                    wrapMode: Text.WordWrap
                }
            }

            Item { Layout.preferredHeight: 16 }
        }
    }

    SearchRunControls {
        id: searchRunControls
        objectName: "searchRunControls"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: implicitHeight
        visible: toolTabs.currentIndex === 0 && !settingsPanel.shell.codeEditorExpanded
        controller: settingsPanel.controller
        viewer: settingsPanel.viewer
    }

    // The panel needs the viewer's debugger model; a viewer without one
    // gets a note in the tab instead of a panel of empty bindings.
    readonly property bool debuggerAvailable: viewer.simulationDebugger !== undefined

    Loader {
        id: simulationDebuggerLoader
        active: settingsPanel.debuggerAvailable
        visible: toolTabs.currentIndex === 1
        parent: settingsPanel.shell.codeEditorExpanded ? settingsPanel : simulationDebuggerPanelHost
        anchors.fill: parent
        z: settingsPanel.shell.codeEditorExpanded ? 10 : 0
        readonly property real panelImplicitHeight: item ? item.implicitHeight : 0

        sourceComponent: Ui.SimulationDebuggerPanel {
            id: simulationDebuggerPanel
            objectName: "simulationDebuggerPanel"
            viewer: settingsPanel.shell.viewer
            expanded: settingsPanel.shell.codeEditorExpanded

            onExpansionRequested: function(expanded) {
                settingsPanel.shell.codeEditorExpanded = expanded
                if (!expanded)
                    Qt.callLater(settingsPanel.showCollapsedDebugger)
            }
        }
    }

    function showCollapsedDebugger() {
        settingsScroll.contentItem.contentY = Math.max(0, simulationDebuggerPanelHost.y - toolTabs.height - 18)
    }

    PanelWheelRedirector {
        id: settingsWheelRedirector
        objectName: "settingsWheelRedirector"
        anchors.fill: parent
        flickable: settingsScroll.contentItem
    }
}

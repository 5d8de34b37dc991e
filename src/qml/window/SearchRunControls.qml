import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ".." as Ui

// Start, Stop and how the run goes, docked under the settings panel's
// scrolling content, so that they stay in view whatever the panel shows
// above them and however much a run's start changes it.
Rectangle {
    id: controls

    property var controller
    property var viewer
    readonly property bool running: controller.running

    implicitHeight: column.implicitHeight + 24
    color: Ui.AppTheme.panel

    Rectangle {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: Ui.AppTheme.border
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 8

        Label {
            objectName: "validationMessageLabel"
            Layout.fillWidth: true
            text: controls.controller.validationMessage
            visible: text !== "" && !controls.running
            color: Ui.AppTheme.error
            font.pixelSize: 12
            wrapMode: Text.WordWrap
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Ui.ThemedButton {
                objectName: "startSearchButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: qsTr("Start")
                highlighted: true
                enabled: controls.controller.canStart && !controls.viewer.manualDriving
                onClicked: controls.controller.startSearch()
            }
            Ui.ThemedButton {
                objectName: "stopSearchButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: controls.controller.stopping ? qsTr("Stopping...") : qsTr("Stop")
                enabled: controls.running && !controls.controller.stopping
                onClicked: controls.controller.stopSearch()
            }
        }

        SearchRunStatus {
            Layout.fillWidth: true
            controller: controls.controller
        }
    }
}

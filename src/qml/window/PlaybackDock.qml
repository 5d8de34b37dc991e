import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ".." as Ui

// The panel at the bottom of the viewport: go to start, play or pause, go to
// end, manual driving and taking over a playing run on input.
Rectangle {
    id: dock
    objectName: "playbackDock"

    required property QtObject viewer
    property var controller: null
    property var viewport: null
    // The viewport's input area, which takes the keys once driving starts.
    property Item inputFocus: null

    readonly property bool searchBusy: controller !== null
                                       && (controller.running || controller.extractingReplayInputs)
    readonly property bool transportEnabled: viewer.runCount > 0 && !viewer.manualDriving

    function toggleManualDrive() {
        if (viewer.manualDriving) {
            viewer.stopManualDrive()
            return
        }
        viewer.startManualDrive()
        if (!viewer.manualDriving)
            return
        viewport.focusCurrentCar()
        if (inputFocus)
            inputFocus.forceActiveFocus()
    }

    width: 430
    height: 58
    radius: 16
    color: Ui.AppTheme.viewerOverlay
    border.width: 1
    border.color: Ui.AppTheme.viewerOverlayBorder

    RowLayout {
        anchors.centerIn: parent
        spacing: 8

        Ui.ThemedToolButton {
            id: jumpStartButton
            objectName: "jumpStartButton"
            implicitWidth: 42
            implicitHeight: 42
            Layout.preferredWidth: 42
            Layout.preferredHeight: 42
            enabled: dock.transportEnabled
            Accessible.name: qsTr("Go to start")
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Go to start")
            onClicked: dock.viewer.jumpToStart()
            contentItem: Item {
                TransportIcon {
                    objectName: "jumpStartTransportIcon"
                    anchors.centerIn: parent
                    color: jumpStartButton.effectiveTextColor
                    bars: [[2, 2, 3, 14]]
                    triangle: [[15, 2], [6, 9], [15, 16]]
                }
            }
        }

        Ui.ThemedToolButton {
            id: playPauseButton
            objectName: "playPauseButton"
            implicitWidth: 42
            implicitHeight: 42
            Layout.preferredWidth: 42
            Layout.preferredHeight: 42
            enabled: dock.transportEnabled
            Accessible.name: dock.viewer.playing ? qsTr("Pause") : qsTr("Play")
            ToolTip.visible: hovered
            ToolTip.text: dock.viewer.playing ? qsTr("Pause") : qsTr("Play")
            onClicked: dock.viewer.togglePlayback()
            contentItem: Item {
                TransportIcon {
                    objectName: "playTransportIcon"
                    anchors.centerIn: parent
                    visible: !dock.viewer.playing
                    color: playPauseButton.effectiveTextColor
                    triangle: [[4, 2], [16, 9], [4, 16]]
                }
                TransportIcon {
                    objectName: "pauseTransportIcon"
                    anchors.centerIn: parent
                    visible: dock.viewer.playing
                    color: playPauseButton.effectiveTextColor
                    bars: [[3, 2, 4, 14], [11, 2, 4, 14]]
                }
            }
        }

        Ui.ThemedToolButton {
            id: jumpEndButton
            objectName: "jumpEndButton"
            implicitWidth: 42
            implicitHeight: 42
            Layout.preferredWidth: 42
            Layout.preferredHeight: 42
            enabled: dock.transportEnabled
            Accessible.name: qsTr("Go to end")
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Go to end")
            onClicked: dock.viewer.jumpToEnd()
            contentItem: Item {
                TransportIcon {
                    objectName: "jumpEndTransportIcon"
                    anchors.centerIn: parent
                    color: jumpEndButton.effectiveTextColor
                    bars: [[13, 2, 3, 14]]
                    triangle: [[3, 2], [12, 9], [3, 16]]
                }
            }
        }

        Ui.ThemedButton {
            objectName: "manualDriveButton"
            Layout.preferredWidth: 84
            Layout.preferredHeight: 42
            text: dock.viewer.manualDriving ? qsTr("Stop") : qsTr("Drive")
            enabled: dock.viewer.manualDriving
                     || (dock.viewer.loaded && !dock.viewer.loading && !dock.searchBusy)
            onClicked: dock.toggleManualDrive()
        }

        Ui.ThemedCheckBox {
            objectName: "takeOverOnInputCheckBox"
            Layout.preferredWidth: 156
            Layout.preferredHeight: 42
            text: qsTr("Take Over on Input")
            font.pixelSize: 11
            checked: dock.viewer.takeOverOnInput
            enabled: dock.viewer.loaded && !dock.viewer.loading && !dock.viewer.manualDriving && !dock.searchBusy
            onToggled: {
                dock.viewer.takeOverOnInput = checked
                // The viewer's flag stays what the box shows.
                checked = Qt.binding(() => dock.viewer.takeOverOnInput)
            }
        }
    }
}

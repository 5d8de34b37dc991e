import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ".." as Ui

// In the middle of the viewport while no map is loaded: a spinner and the
// progress while a map loads, else the prompt to load one and, after a load
// that failed, why.
ColumnLayout {
    id: column
    objectName: "viewerLoadingColumn"

    required property QtObject viewer

    spacing: 12

    BusyIndicator {
        objectName: "viewerLoadingIndicator"
        Layout.alignment: Qt.AlignHCenter
        running: column.viewer.loading
        visible: running
    }

    Label {
        objectName: "viewerLoadingMessage"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        font.pixelSize: 16
        color: Ui.AppTheme.viewerOverlayText
        text: column.viewer.loading ? column.viewer.statusText
                                    : qsTr("Select a replay or challenge and load its map from the settings panel.")
    }

    Label {
        objectName: "viewerStatusLabel"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        font.pixelSize: 12
        color: Ui.AppTheme.dark ? "#f0a19e" : "#e19b9b"
        text: column.viewer.statusText
        visible: !column.viewer.loading && column.viewer.statusText !== qsTr("No map loaded")
    }
}

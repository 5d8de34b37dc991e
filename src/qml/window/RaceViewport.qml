import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ".." as Ui

// The race viewport. Until the map is drawn here it shows the viewer's
// status and what the loaded map holds, so a user sees what a load did.
Rectangle {
    id: viewport

    property var viewer
    // The free camera belongs to the camera rig; without it the camera is
    // never free, which keeps the tick-step keys enabled.
    readonly property bool freeCamera: false

    color: Ui.AppTheme.window

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 460)
        spacing: 10

        Label {
            objectName: "viewerStatusLabel"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: viewport.viewer.statusText
            color: Ui.AppTheme.text
            font.pixelSize: 18
            font.weight: Font.Medium
        }

        BusyIndicator {
            objectName: "viewerLoadingIndicator"
            Layout.alignment: Qt.AlignHCenter
            running: viewport.viewer.loading
            visible: running
        }

        Label {
            objectName: "viewerSceneSummary"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: Ui.AppTheme.textMuted
            font.pixelSize: 12
            text: viewport.viewer.loaded
                  ? qsTr("%1 triangles · %2 runs · %3 trajectories")
                        .arg(viewport.viewer.triangleCount).arg(viewport.viewer.runCount)
                        .arg(viewport.viewer.trajectoryCount)
                  : qsTr("Choose the Packs directory and a replay on the right, then load the map.")
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ".." as ThemeControls

// "Move to" the view camera or the car; the host moves the target.
RowLayout {
    id: row

    property bool cameraEnabled: false
    property bool carEnabled: false
    property string objectNamePart: ""

    signal cameraRequested()
    signal carRequested()

    Layout.fillWidth: true
    spacing: 6

    Label {
        text: qsTr("Move to")
        color: ThemeControls.AppTheme.textMuted
    }

    ThemeControls.ThemedButton {
        objectName: "move" + row.objectNamePart + "ToCameraButton"
        Layout.fillWidth: true
        text: qsTr("Camera")
        enabled: row.cameraEnabled
        onClicked: row.cameraRequested()
    }

    ThemeControls.ThemedButton {
        objectName: "move" + row.objectNamePart + "ToCarButton"
        Layout.fillWidth: true
        text: qsTr("Car")
        enabled: row.carEnabled
        onClicked: row.carRequested()
    }
}

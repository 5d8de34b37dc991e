import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ".." as Ui

// Above the playback dock while driving by hand: one lit key cap per held
// driving input.
Rectangle {
    id: status
    objectName: "manualDriveStatus"

    required property QtObject viewer

    width: 238
    height: 36
    radius: 6
    color: Ui.AppTheme.viewerOverlay
    border.width: 1
    border.color: Ui.AppTheme.viewerOverlayBorder

    component KeyCap: Rectangle {
        property string symbol
        property bool lit: false
        Layout.preferredWidth: 26
        Layout.preferredHeight: 24
        radius: 4
        border.width: 1
        color: lit ? Ui.AppTheme.accent : Ui.AppTheme.viewerOverlayControl
        border.color: lit ? Ui.AppTheme.accentBorder : Ui.AppTheme.viewerOverlayBorder

        Label {
            anchors.centerIn: parent
            text: parent.symbol
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: parent.lit ? Ui.AppTheme.textOnAccent : Ui.AppTheme.viewerOverlayMuted
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 8
        spacing: 6

        Label {
            Layout.fillWidth: true
            text: qsTr("Manual")
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: Ui.AppTheme.viewerOverlayText
        }

        KeyCap {
            objectName: "manualLeftKeyCap"
            symbol: "\u2190"
            lit: status.viewer.manualLeft
        }

        KeyCap {
            objectName: "manualAccelerateKeyCap"
            symbol: "\u2191"
            lit: status.viewer.manualAccelerate
        }

        KeyCap {
            objectName: "manualBrakeKeyCap"
            symbol: "\u2193"
            lit: status.viewer.manualBrake
        }

        KeyCap {
            objectName: "manualRightKeyCap"
            symbol: "\u2192"
            lit: status.viewer.manualRight
        }
    }
}

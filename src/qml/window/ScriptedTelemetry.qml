import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ".." as Ui

// The text the viewer renders from the user's telemetry script for the
// current moment, with the button that opens the script editor.
Rectangle {
    id: panel
    objectName: "scriptedTelemetry"

    required property QtObject viewer
    required property QtObject viewport
    // The window, which owns the telemetry editor dialog.
    property var shell: null

    width: Math.min(480, Math.max(220, scriptedTelemetryContent.implicitWidth + 16))
    height: Math.min(150, Math.max(34, scriptedTelemetryContent.implicitHeight + 12))
    radius: 6
    color: Ui.AppTheme.viewerOverlay
    border.width: 1
    border.color: Ui.AppTheme.viewerOverlayBorder

    RowLayout {
        id: scriptedTelemetryContent
        objectName: "scriptedTelemetryContent"
        anchors.fill: parent
        anchors.margins: 6
        spacing: 4

        Label {
            id: scriptedTelemetryText
            objectName: "scriptedTelemetryText"
            Layout.fillWidth: true
            Layout.maximumWidth: 430
            text: panel.viewport.renderTelemetry(panel.viewer.telemetryScript)
            font.family: "monospace"
            font.pixelSize: 12
            color: Ui.AppTheme.viewerOverlayText
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            Accessible.name: qsTr("Scripted telemetry")
            Accessible.description: text
        }

        Ui.ThemedToolButton {
            objectName: "editTelemetryButton"
            Layout.preferredWidth: 26
            Layout.preferredHeight: 26
            Layout.alignment: Qt.AlignTop
            leftPadding: 0
            rightPadding: 0
            topPadding: 0
            bottomPadding: 0
            elideText: false
            text: "\u270E"
            font.pixelSize: 15
            Accessible.name: qsTr("Edit scripted telemetry")
            ToolTip.visible: hovered
            ToolTip.delay: 350
            ToolTip.text: qsTr("Edit scripted telemetry")
            onClicked: {
                if (panel.shell && typeof panel.shell.openTelemetryEditor === "function")
                    panel.shell.openTelemetryEditor()
            }
        }
    }
}

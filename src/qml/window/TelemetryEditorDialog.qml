import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import ".." as Ui
import "../settings" as Settings

// Edits the viewer's telemetry script with a live preview; a script the
// viewer's formatter rejects cannot be applied.
Dialog {
    id: dialog
    objectName: "telemetryEditorDialog"

    property var viewer
    // The viewport, which renders the preview for the current moment.
    property var viewport
    property real windowWidth: 620

    readonly property var fieldTokens: [
        "{camera.x:2}", "{camera.y:2}", "{camera.z:2}", "{car.x:2}", "{car.y:2}", "{car.z:2}",
        "{car.velocity.x:2}", "{car.velocity.y:2}", "{car.velocity.z:2}", "{car.speed:2}", "{car.speedKph:2}",
        "{input.accelerate:2}", "{input.brake:2}", "{input.steering:2}", "{race.checkpoints:0}",
        "{race.totalCheckpoints:0}", "{race.laps:0}", "{race.totalLaps:0}", "{race.finished}", "{time.ms:0}",
        "{time.s:2}", "{tick:0}", "{run.name}"
    ]
    readonly property string scriptError: viewer ? viewer.telemetryScriptError(telemetryScriptEditor.text) : ""

    function insertSelectedField() {
        telemetryScriptEditor.insert(telemetryScriptEditor.cursorPosition, telemetryFieldCombo.currentText)
        telemetryScriptEditor.forceActiveFocus()
    }

    title: qsTr("Scripted telemetry")
    width: Math.min(620, windowWidth - 48)
    modal: true
    anchors.centerIn: T.Overlay.overlay
    T.Overlay.modal: Rectangle { color: Ui.AppTheme.scrim }
    T.Overlay.modeless: Rectangle { color: "transparent" }
    background: Rectangle {
        color: Ui.AppTheme.panel
        border.color: Ui.AppTheme.border
        radius: 8
    }

    onOpened: {
        telemetryScriptEditor.text = viewer.telemetryScript
        telemetryScriptEditor.forceActiveFocus()
    }
    onAccepted: viewer.telemetryScript = telemetryScriptEditor.text

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Settings.StyledComboBox {
                id: telemetryFieldCombo
                objectName: "telemetryFieldCombo"
                Layout.fillWidth: true
                model: dialog.fieldTokens
                Accessible.name: qsTr("Telemetry field")
            }

            Ui.ThemedButton {
                objectName: "insertTelemetryFieldButton"
                text: qsTr("Insert")
                onClicked: dialog.insertSelectedField()
            }
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: 150
            clip: true

            TextArea {
                id: telemetryScriptEditor
                objectName: "telemetryScriptEditor"
                font.family: "monospace"
                font.pixelSize: 12
                wrapMode: TextEdit.Wrap
                color: Ui.AppTheme.text
                selectionColor: Ui.AppTheme.accent
                selectedTextColor: Ui.AppTheme.textOnAccent
                background: Rectangle {
                    color: Ui.AppTheme.surface
                    radius: 5
                    border.width: telemetryScriptEditor.activeFocus ? 2 : 1
                    border.color: telemetryScriptEditor.activeFocus ? Ui.AppTheme.focus : Ui.AppTheme.borderStrong
                }
            }
        }

        Label {
            objectName: "telemetryScriptErrorLabel"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            color: Ui.AppTheme.error
            text: dialog.scriptError
            visible: text !== ""
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.minimumHeight: 42
            Layout.preferredHeight: Math.min(120, telemetryScriptPreview.implicitHeight + 18)
            color: Ui.AppTheme.viewerOverlay
            border.width: 1
            border.color: Ui.AppTheme.viewerOverlayBorder
            radius: 6
            clip: true

            Label {
                id: telemetryScriptPreview
                objectName: "telemetryScriptPreview"
                anchors.fill: parent
                anchors.margins: 9
                font.family: "monospace"
                font.pixelSize: 12
                wrapMode: Text.Wrap
                color: Ui.AppTheme.viewerOverlayText
                text: dialog.viewport ? dialog.viewport.renderTelemetry(telemetryScriptEditor.text) : ""
            }
        }
    }

    // A row of its own: a button box would reorder the buttons by role.
    footer: Rectangle {
        implicitHeight: telemetryDialogButtons.implicitHeight + 24
        color: Ui.AppTheme.panel

        RowLayout {
            id: telemetryDialogButtons
            anchors.fill: parent
            anchors.margins: 12
            spacing: 8

            Ui.ThemedButton {
                objectName: "resetTelemetryScriptButton"
                Layout.fillWidth: true
                text: qsTr("Reset")
                onClicked: telemetryScriptEditor.text = dialog.viewer.defaultTelemetryScript
            }
            Ui.ThemedButton {
                objectName: "cancelTelemetryScriptButton"
                Layout.fillWidth: true
                text: qsTr("Cancel")
                onClicked: dialog.reject()
            }
            Ui.ThemedButton {
                objectName: "applyTelemetryScriptButton"
                Layout.fillWidth: true
                text: qsTr("Apply")
                highlighted: true
                enabled: dialog.scriptError === ""
                onClicked: dialog.accept()
            }
        }
    }
}

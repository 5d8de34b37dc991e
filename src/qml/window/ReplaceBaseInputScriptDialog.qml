import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import ".." as Ui

// Asks before replay inputs overwrite a base input script that has text.
Dialog {
    id: dialog
    objectName: "replaceBaseInputScriptDialog"

    property var controller

    title: qsTr("Replace base input script?")
    modal: true
    anchors.centerIn: T.Overlay.overlay
    T.Overlay.modal: Rectangle { color: Ui.AppTheme.scrim }
    T.Overlay.modeless: Rectangle { color: "transparent" }
    background: Rectangle {
        color: Ui.AppTheme.panel
        border.color: Ui.AppTheme.border
        radius: 8
    }

    Label {
        width: 360
        wrapMode: Text.WordWrap
        color: Ui.AppTheme.text
        text: qsTr("Extracting replay inputs will replace the current script.")
    }

    footer: DialogButtonBox {
        spacing: 8
        background: Rectangle { color: Ui.AppTheme.panel }
        Ui.ThemedButton {
            objectName: "confirmReplaceBaseInputButton"
            text: qsTr("Yes")
            highlighted: true
            DialogButtonBox.buttonRole: DialogButtonBox.YesRole
        }
        Ui.ThemedButton {
            objectName: "cancelReplaceBaseInputButton"
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        onAccepted: dialog.accept()
        onRejected: dialog.reject()
    }

    onAccepted: controller.extractReplayInputs()
}

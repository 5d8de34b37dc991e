import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ".." as Ui

// The base input script editor. Typing stays local until the window commits
// it: on leaving the editor or on the Save shortcut.
Ui.ConfigurationSection {
    id: section
    objectName: "baseInputScriptSection"

    property var shell
    property var controller
    // Another controller's script has not been seen yet.
    onControllerChanged: largeScriptNotice.revealed = false
    property var viewer
    property bool idle: true
    readonly property Item editor: baseInputScriptArea

    title: qsTr("Base input script")

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Item { Layout.fillWidth: true }
        Ui.ThemedButton {
            objectName: "copyCurrentRaceInputsButton"
            text: qsTr("Copy current race")
            enabled: section.viewer.canCopyCurrentInputs && section.idle
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Replace the base input with the selected race through its current time")
            onClicked: {
                section.controller.baseInputScript = section.viewer.currentInputScript()
                baseInputScriptArea.forceActiveFocus()
            }
        }
    }

    LargeScriptNotice {
        id: largeScriptNotice
        objectName: "baseInputScriptNotice"
        script: section.controller.baseInputScript
        showButtonObjectName: "showBaseInputScriptButton"
    }

    ScrollView {
        id: baseInputScriptScrollView
        objectName: "baseInputScriptScrollView"
        visible: baseInputScriptArea.holdsScript
        Layout.fillWidth: true
        Layout.preferredHeight: 220
        clip: true

        TextArea {
            id: baseInputScriptArea
            objectName: "baseInputScriptTextArea"
            width: Math.max(baseInputScriptScrollView.availableWidth, contentWidth + leftPadding + rightPadding)
            // Commits and undo read the editor's text only while it has it.
            readonly property bool holdsScript: !largeScriptNotice.holding
            text: holdsScript ? section.controller.baseInputScript : ""
            enabled: section.idle
            selectByMouse: true
            wrapMode: TextEdit.NoWrap
            textFormat: TextEdit.PlainText
            font.family: "monospace"
            font.pixelSize: 12
            color: enabled ? Ui.AppTheme.text : Ui.AppTheme.disabledText
            placeholderText: qsTr("0.00 press up")
            placeholderTextColor: Ui.AppTheme.textFaint
            background: Rectangle {
                radius: 6
                color: baseInputScriptArea.enabled ? Ui.AppTheme.surface : Ui.AppTheme.disabledSurface
                border.width: 1
                border.color: section.controller.baseInputScriptError !== "" ? Ui.AppTheme.error
                              : baseInputScriptArea.activeFocus ? Ui.AppTheme.focus : Ui.AppTheme.border
            }
            onActiveFocusChanged: {
                if (activeFocus)
                    largeScriptNotice.revealed = true
                else
                    section.shell.commitBaseInputScript()
            }
            // The editor takes the Undo keys before any shortcut sees them,
            // and its own undo knows nothing of the scripts committed
            // before (a copied race among them): the window decides.
            Keys.onPressed: function(event) {
                if (event.matches(StandardKey.Undo)) {
                    section.shell.undoBaseInputScript()
                    event.accepted = true
                }
            }
        }
    }

    Label {
        objectName: "baseInputScriptErrorLabel"
        Layout.fillWidth: true
        text: section.controller.baseInputScriptError
        visible: text !== ""
        color: Ui.AppTheme.error
        font.pixelSize: 11
        wrapMode: Text.WordWrap
    }
}

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ".." as Ui

// Where the game's installed packs are, with the suggestion found on disk.
ColumnLayout {
    id: section
    objectName: "packsDirectorySection"

    property var controller
    property bool idle: true

    spacing: 6

    Label {
        text: qsTr("Packs directory")
        color: Ui.AppTheme.text
        font.weight: Font.Medium
    }

    Rectangle {
        id: autoPacksSuggestion
        objectName: "autoPacksSuggestion"
        Layout.fillWidth: true
        visible: section.controller.autoDetectedPacksDirectory !== ""
        implicitHeight: suggestionRow.implicitHeight + 16
        radius: 8
        color: Ui.AppTheme.accentSoft
        border.width: 1
        border.color: Ui.AppTheme.accentBorder

        RowLayout {
            id: suggestionRow
            anchors.fill: parent
            anchors.margins: 8
            spacing: 8

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "autoPacksSuggestionText"
                    Layout.fillWidth: true
                    text: qsTr("This location was found automatically and should work. Apply?")
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    wrapMode: Text.WordWrap
                    color: Ui.AppTheme.dark ? Ui.AppTheme.text : "#284d35"
                }
                Label {
                    Layout.fillWidth: true
                    text: section.controller.autoDetectedPacksDirectory
                    font.family: "monospace"
                    font.pixelSize: 9
                    elide: Text.ElideMiddle
                    color: Ui.AppTheme.dark ? Ui.AppTheme.textMuted : "#42654c"
                }
            }
            Ui.ThemedButton {
                objectName: "applyAutoPacksButton"
                text: qsTr("Apply")
                enabled: section.idle
                onClicked: section.controller.applyAutoDetectedPacksDirectory()
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        TextField {
            objectName: "packsDirectoryField"
            Layout.fillWidth: true
            text: section.controller.packsDirectory
            placeholderText: qsTr("Select installed Packs directory")
            selectByMouse: true
            enabled: section.idle
            onTextEdited: section.controller.packsDirectory = text
        }
        Ui.ThemedButton {
            objectName: "browsePacksDirectoryButton"
            text: qsTr("Browse")
            enabled: section.idle
            onClicked: section.controller.browseForPacksDirectory()
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ".." as Ui

// The best run of the search so far, or of the last one: its summary and
// its input script, which the user copies.
ColumnLayout {
    id: bestRun

    property var controller

    spacing: 8

    Label {
        objectName: "searchResultLabel"
        Layout.fillWidth: true
        text: bestRun.controller.resultText
        visible: text !== ""
        wrapMode: Text.WordWrap
        color: bestRun.controller.statusText === "Search failed" ? Ui.AppTheme.error : Ui.AppTheme.text

        HoverHandler { id: resultHover }
        ToolTip.visible: resultHover.hovered && bestRun.controller.statusText !== "Search failed"
        ToolTip.delay: 350
        ToolTip.text: qsTr("Iteration #: the iteration that found this run, counted from 1 (with several workers, "
                           + "the iterations are numbered across them in turn, so a number can pass the count run "
                           + "so far). Improvements: how many times an iteration found a better run than the best "
                           + "before it. Last improvement: how long ago the latest of them was found.")
    }

    ColumnLayout {
        objectName: "bestInputsBlock"
        Layout.fillWidth: true
        visible: bestRun.controller.bestInputsText !== ""
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: qsTr("Best input script")
                color: Ui.AppTheme.text
                font.weight: Font.Medium
            }
            Ui.ThemedButton {
                objectName: "copyBestInputsButton"
                text: qsTr("Copy all")
                onClicked: {
                    bestInputsTextArea.selectAll()
                    bestInputsTextArea.copy()
                    bestInputsTextArea.select(0, 0)
                }
            }
        }

        ScrollView {
            id: bestInputsScrollView
            objectName: "bestInputsScrollView"
            Layout.fillWidth: true
            Layout.preferredHeight: 260
            clip: true

            TextArea {
                id: bestInputsTextArea
                objectName: "bestInputsTextArea"
                width: Math.max(bestInputsScrollView.availableWidth, contentWidth + leftPadding + rightPadding)
                text: bestRun.controller.bestInputsText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.NoWrap
                textFormat: TextEdit.PlainText
                font.family: "monospace"
                font.pixelSize: 12
                color: Ui.AppTheme.text
                background: Rectangle {
                    radius: 6
                    color: Ui.AppTheme.surface
                    border.width: 1
                    border.color: bestInputsTextArea.activeFocus ? Ui.AppTheme.focus : Ui.AppTheme.border
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ".." as Ui

// How the search goes: its stage, live figures, progress, result and the
// best inputs found so far.
ColumnLayout {
    id: status

    property var controller

    spacing: 8

    Label {
        objectName: "searchStatusLabel"
        Layout.fillWidth: true
        text: status.controller.statusText
        color: Ui.AppTheme.text
        font.weight: Font.Medium
        wrapMode: Text.WordWrap
    }

    RowLayout {
        objectName: "searchMetricsRow"
        Layout.fillWidth: true
        visible: status.controller.liveMetricsVisible
        spacing: 6

        MetricCard {
            objectName: "iterationsMetricCard"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            caption: qsTr("Iterations")
            value: status.controller.iterationCountText
            valueObjectName: "iterationsMetricValue"
        }
        MetricCard {
            objectName: "throughputMetricCard"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            caption: qsTr("Throughput")
            value: status.controller.throughputText !== "" ? status.controller.throughputText + " /s" : ""
            valueObjectName: "throughputMetricValue"
        }
        MetricCard {
            objectName: "elapsedMetricCard"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            caption: qsTr("Elapsed")
            value: status.controller.elapsedText
            valuePixelSize: 12
            valueObjectName: "elapsedMetricValue"
        }
    }

    ProgressBar {
        objectName: "searchProgressBar"
        Layout.fillWidth: true
        from: 0
        to: 1
        value: status.controller.progressValue
        indeterminate: status.controller.progressIndeterminate
    }

    Label {
        objectName: "searchResultLabel"
        Layout.fillWidth: true
        text: status.controller.resultText
        visible: text !== ""
        wrapMode: Text.WordWrap
        color: status.controller.statusText === "Search failed" ? Ui.AppTheme.error : Ui.AppTheme.text
    }

    ColumnLayout {
        objectName: "bestInputsBlock"
        Layout.fillWidth: true
        visible: status.controller.bestInputsText !== ""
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
                text: status.controller.bestInputsText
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

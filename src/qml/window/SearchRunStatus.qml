import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ".." as Ui

// How the search goes: its stage, live figures and progress.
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

    // The cards' place is kept while they are hidden, so the run buttons
    // above stay where they are when the first figures arrive.
    Item {
        Layout.fillWidth: true
        implicitHeight: metricsRow.implicitHeight

        RowLayout {
            id: metricsRow
            objectName: "searchMetricsRow"
            anchors.fill: parent
            visible: status.controller.liveMetricsVisible
            spacing: 6

            MetricCard {
                objectName: "iterationsMetricCard"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                caption: qsTr("Iterations")
                explanation: qsTr("Candidate input sequences simulated so far, on all workers together")
                value: status.controller.iterationCountText
                valueObjectName: "iterationsMetricValue"
            }
            MetricCard {
                objectName: "throughputMetricCard"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                caption: qsTr("Throughput")
                explanation: qsTr("Iterations per second over the last 10 seconds of searching; the start-up "
                                  + "before the first iteration does not count")
                value: status.controller.throughputText !== "" ? status.controller.throughputText + " /s" : ""
                valueObjectName: "throughputMetricValue"
            }
            MetricCard {
                objectName: "elapsedMetricCard"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                caption: qsTr("Elapsed")
                explanation: qsTr("Time since Start, the start-up included")
                value: status.controller.elapsedText
                valuePixelSize: 12
                valueObjectName: "elapsedMetricValue"
            }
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
}

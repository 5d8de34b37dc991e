import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quenwick.Viewer
import ".." as Ui

// The workspace's left column: playback time, the input timeline and the
// legend of its colours. Everything is bound to the viewer.
Rectangle {
    id: timelinePanel
    objectName: "timelinePanel"

    property var viewer

    color: Ui.AppTheme.panel

    function tickText() {
        if (viewer.runCount > 0)
            return qsTr("Tick %1 / %2 · 100 Hz").arg(viewer.currentTick).arg(Math.max(0, viewer.tickCount - 1))
        if (viewer.loaded)
            return qsTr("Map loaded · no search run")
        return qsTr("100 physics ticks / second")
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            color: Ui.AppTheme.panelAlternate

            ColumnLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                spacing: 2

                Label {
                    objectName: "timelineTimeLabel"
                    Layout.fillWidth: true
                    text: timelinePanel.viewer.timeText
                    color: Ui.AppTheme.text
                    font.family: "monospace"
                    font.pixelSize: 15
                    font.weight: Font.Medium
                    // Hours and milliseconds on both sides outgrow the narrow column.
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 9
                }
                Label {
                    objectName: "timelineTickLabel"
                    text: timelinePanel.tickText()
                    color: Ui.AppTheme.textMuted
                    font.pixelSize: 10
                }
            }
        }

        RaceTimeline {
            id: raceTimeline
            objectName: "raceTimeline"
            Layout.fillWidth: true
            Layout.fillHeight: true
            viewer: timelinePanel.viewer
            darkMode: Ui.AppTheme.dark
            pixelsPerTick: 3
            enabled: timelinePanel.viewer.runCount > 0 && !timelinePanel.viewer.manualDriving
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            color: Ui.AppTheme.panelAlternate

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 10

                Repeater {
                    model: RecordListModel {
                        roles: ({ swatch: "transparent", entryLabel: "" })
                        records: [
                            { swatch: Ui.AppTheme.info, entryLabel: qsTr("Steer") },
                            { swatch: Ui.AppTheme.accent, entryLabel: qsTr("Gas") },
                            { swatch: Ui.AppTheme.error, entryLabel: qsTr("Brake") }
                        ]
                    }
                    delegate: RowLayout {
                        id: legendEntry
                        required property color swatch
                        required property string entryLabel
                        required property int index
                        spacing: 6
                        Layout.fillWidth: index === 2
                        Rectangle {
                            Layout.preferredWidth: 10
                            Layout.preferredHeight: 10
                            radius: 2
                            color: legendEntry.swatch
                        }
                        Label {
                            Layout.fillWidth: true
                            text: legendEntry.entryLabel
                            color: Ui.AppTheme.viewerOverlayMuted
                            font.pixelSize: 10
                        }
                    }
                }
            }
        }
    }
}

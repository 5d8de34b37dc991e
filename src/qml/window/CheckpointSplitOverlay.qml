import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quenwick.Viewer
import ".." as Ui

// The selected run's checkpoint and finish times up to the current moment,
// newest row kept in view.
Rectangle {
    id: overlay
    objectName: "checkpointSplitOverlay"

    required property QtObject viewer
    // The top of the playback dock, in the same parent's coordinates.
    property real dockTop: 0
    property bool exporting: false

    readonly property var splits: viewer.checkpointSplits
    readonly property real wantedHeight: Math.max(74, checkpointSplitHeader.height + checkpointSplitList.contentHeight)

    width: 198
    height: Math.max(0, Math.min(310, dockTop - y - 12, wantedHeight))
    visible: splits.length > 0 && !exporting
    radius: 6
    clip: true
    color: Ui.AppTheme.viewerOverlay
    border.width: 1
    border.color: Ui.AppTheme.viewerOverlayBorder

    Rectangle {
        id: checkpointSplitHeader
        objectName: "checkpointSplitHeader"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 38
        color: Ui.AppTheme.viewerOverlayControl

        Label {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Splits")
            color: Ui.AppTheme.viewerOverlayText
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }

    ListView {
        id: checkpointSplitList
        objectName: "checkpointSplitList"
        anchors.top: checkpointSplitHeader.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        model: RecordListModel {
            roles: ({ label: "", time: "", isFinish: false })
            records: overlay.splits
        }
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {
            policy: checkpointSplitList.contentHeight > checkpointSplitList.height ? ScrollBar.AsNeeded
                                                                                   : ScrollBar.AlwaysOff
        }
        onCountChanged: {
            if (count > 0)
                positionViewAtEnd()
        }

        delegate: Rectangle {
            id: row
            required property int index
            required property string label
            required property string time
            required property bool isFinish
            readonly property bool finish: isFinish
            readonly property color finishColor: Ui.AppTheme.dark ? "#8ee1ac" : "#23683b"

            objectName: "checkpointSplitRow_" + index
            width: ListView.view.width
            height: 36
            color: finish ? (Ui.AppTheme.dark ? "#244b34" : "#d8f2e1") : "transparent"

            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: Ui.AppTheme.viewerOverlayBorder
                opacity: 0.5
            }

            RowLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                Label {
                    objectName: "checkpointSplitLabel_" + row.index
                    Layout.fillWidth: true
                    text: row.label
                    elide: Text.ElideRight
                    font.pixelSize: 11
                    font.weight: row.finish ? Font.DemiBold : Font.Normal
                    color: row.finish ? row.finishColor : Ui.AppTheme.viewerOverlayText
                }

                Label {
                    objectName: "checkpointSplitTime_" + row.index
                    text: row.time
                    horizontalAlignment: Text.AlignRight
                    font.family: "monospace"
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: row.finish ? row.finishColor : Ui.AppTheme.viewerOverlayMuted
                }
            }
        }
    }
}

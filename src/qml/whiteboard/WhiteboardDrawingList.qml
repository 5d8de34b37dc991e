import QtQuick
import QtQuick.Controls.Basic
import Quenwick.Viewer
import ".." as ThemeControls

// The placed drawings of every map, one row each: focus, image export, show
// or hide, delete; below them the model's last message and the board-set
// import and export.
Rectangle {
    id: list

    required property QtObject overlay
    readonly property var whiteboard: overlay.model
    readonly property int boardCount: whiteboard ? whiteboard.boardCount : 0

    signal importRequested()
    signal exportRequested()
    signal imageMenuRequested(int index, bool currentMap, Item button)

    objectName: "whiteboardDrawingList"
    visible: overlay.drawingListOpen
    x: 14
    y: overlay.toolbarBottom + 8
    width: Math.max(0, Math.min(310, overlay.toolbarMaximumWidth, overlay.width - 28))
    height: Math.max(0, Math.min(450, overlay.height - y - 12))
    radius: 6
    color: ThemeControls.AppTheme.viewerOverlayStrong
    border.width: 1
    border.color: ThemeControls.AppTheme.viewerOverlayBorder
    clip: true

    Column {
        id: column

        anchors.fill: parent
        anchors.margins: 10
        spacing: 8

        Item {
            id: header

            width: column.width
            height: 34

            Label {
                anchors.left: parent.left
                anchors.right: closeButton.left
                anchors.verticalCenter: parent.verticalCenter
                text: "Drawings"
                color: ThemeControls.AppTheme.viewerOverlayText
                font.pixelSize: 16
                font.bold: true
                elide: Text.ElideRight
            }

            ThemeControls.ThemedToolButton {
                id: closeButton

                objectName: "whiteboardCloseListButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                elideText: false
                text: "\u00d7"
                font.pixelSize: 20
                Accessible.name: "Close drawing list"
                onClicked: list.overlay.drawingListOpen = false
            }
        }

        Item {
            id: listArea

            width: column.width
            height: Math.max(0, column.height - header.height - (message.visible ? message.height + column.spacing : 0)
                             - actions.height - 3 * column.spacing)

            Label {
                anchors.centerIn: parent
                width: Math.max(0, parent.width - 24)
                visible: list.boardCount === 0
                text: "No placed drawings"
                color: ThemeControls.AppTheme.viewerOverlayMuted
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }

            ListView {
                id: boardList

                objectName: "whiteboardBoardListView"
                anchors.fill: parent
                visible: list.boardCount > 0
                clip: true
                spacing: 2
                model: RecordListModel {
                    roles: ({ name: "", mapName: "", shown: false, isCurrentMap: false, selected: false })
                    records: (list.whiteboard ? list.whiteboard.boards : []).map(board => ({
                        name: board.name, mapName: board.mapName, shown: board.visible,
                        isCurrentMap: board.isCurrentMap, selected: board.selected
                    }))
                }
                delegate: boardRow
            }
        }

        Label {
            id: message

            width: column.width
            visible: text !== ""
            text: list.whiteboard ? list.whiteboard.operationMessage : ""
            color: ThemeControls.AppTheme.viewerOverlayMuted
            font.pixelSize: 10
            wrapMode: Text.WordWrap
        }

        Row {
            id: actions

            width: column.width
            height: 34
            spacing: 8

            ThemeControls.ThemedButton {
                objectName: "whiteboardImportButton"
                width: (actions.width - actions.spacing) / 2
                elideText: false
                text: "Import"
                onClicked: list.importRequested()
            }

            ThemeControls.ThemedButton {
                objectName: "whiteboardExportButton"
                width: (actions.width - actions.spacing) / 2
                elideText: false
                text: "Export set"
                enabled: list.boardCount > 0
                onClicked: list.exportRequested()
            }
        }
    }

    Component {
        id: boardRow

        Rectangle {
            id: row

            required property string name
            required property string mapName
            required property bool shown
            required property bool isCurrentMap
            required property bool selected
            required property int index
            readonly property bool currentMap: isCurrentMap

            width: ListView.view ? ListView.view.width : 0
            height: 64
            color: selected ? ThemeControls.AppTheme.selection : "transparent"

            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: ThemeControls.AppTheme.viewerOverlayBorder
            }

            ThemeControls.ThemedToolButton {
                id: removeButton

                objectName: "whiteboardRemoveBoardButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 34
                height: 34
                elideText: false
                text: "\u00d7"
                font.pixelSize: 20
                Accessible.name: "Delete %1".arg(row.name)
                onClicked: list.whiteboard.removeBoard(row.index)
            }

            ThemeControls.ThemedCheckBox {
                id: visibilityToggle

                objectName: "whiteboardBoardVisibilityToggle"
                anchors.right: removeButton.left
                anchors.rightMargin: 2
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                enabled: row.currentMap
                checked: row.shown
                Accessible.name: "Show %1 in the current map".arg(row.name)
                onToggled: {
                    list.whiteboard.setBoardVisible(row.index, checked)
                    // The record decides, also after the model refused.
                    checked = Qt.binding(() => row.shown)
                }
            }

            ThemeControls.ThemedToolButton {
                id: imageButton

                objectName: "whiteboardBoardImageExportButton"
                anchors.right: visibilityToggle.left
                anchors.rightMargin: 2
                anchors.verticalCenter: parent.verticalCenter
                width: 34
                height: 34
                elideText: false
                text: "\u2193"
                font.pixelSize: 18
                enabled: !list.overlay.imageExportInProgress
                Accessible.name: "Export %1 as an image".arg(row.name)
                ToolTip.visible: hovered
                ToolTip.delay: 350
                ToolTip.text: "Export image"
                onClicked: list.imageMenuRequested(row.index, row.currentMap, imageButton)
            }

            ThemeControls.ThemedButton {
                id: rowButton

                anchors.left: parent.left
                anchors.right: imageButton.left
                anchors.rightMargin: 6
                height: parent.height
                flat: true
                enabled: row.currentMap
                onClicked: list.overlay.focusBoard(row.index)
                // A row of another map is disabled but stays a plain row.
                background: Rectangle {
                    radius: 4
                    color: rowButton.enabled && (rowButton.hovered || rowButton.down)
                           ? ThemeControls.AppTheme.controlHover : "transparent"
                }
                contentItem: Item {
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        spacing: 2

                        Label {
                            width: parent.width
                            text: row.name
                            color: row.currentMap ? ThemeControls.AppTheme.viewerOverlayText
                                                  : ThemeControls.AppTheme.viewerOverlayMuted
                            elide: Text.ElideRight
                        }

                        Label {
                            id: mapLabel

                            objectName: "whiteboardBoardMapName"
                            width: parent.width
                            text: row.mapName + (row.currentMap ? " \u00b7 Current" : "")
                            color: ThemeControls.AppTheme.viewerOverlayMuted
                            font.pixelSize: 10
                            elide: Text.ElideRight

                            HoverHandler { id: mapHover }

                            ToolTip.visible: mapHover.hovered && mapLabel.truncated
                            ToolTip.text: row.mapName
                        }
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import ".." as ThemeControls
import "WhiteboardColors.js" as WhiteboardColors

// The drawing colour: six swatches and a field for any colour name.
Popup {
    id: popup

    required property QtObject whiteboard

    objectName: "whiteboardColorPopup"
    width: 212
    height: 92
    padding: 10
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function showModelColor() {
        customColor.text = WhiteboardColors.colorText(whiteboard ? whiteboard.color : undefined)
    }

    onAboutToShow: showModelColor()

    Connections {
        target: popup.whiteboard
        function onColorChanged() { popup.showModelColor() }
    }

    background: Rectangle {
        radius: 6
        color: ThemeControls.AppTheme.viewerOverlayStrong
        border.width: 1
        border.color: ThemeControls.AppTheme.viewerOverlayBorder
    }

    contentItem: Column {
        spacing: 8

        Row {
            spacing: 6

            Repeater {
                model: WhiteboardColors.palette

                ThemeControls.ThemedToolButton {
                    id: swatch

                    required property string modelData
                    readonly property bool current: popup.whiteboard
                        && WhiteboardColors.colorText(popup.whiteboard.color) === modelData

                    objectName: "whiteboardColorSwatch"
                    implicitWidth: 26
                    implicitHeight: 26
                    leftPadding: 4
                    rightPadding: 4
                    topPadding: 4
                    bottomPadding: 4
                    Accessible.name: modelData
                    contentItem: Item {
                        Rectangle {
                            anchors.centerIn: parent
                            width: 18
                            height: 18
                            radius: 3
                            color: swatch.modelData
                            border.width: swatch.current ? 2 : 1
                            border.color: swatch.current ? ThemeControls.AppTheme.focus
                                                         : ThemeControls.AppTheme.viewerOverlayBorder
                        }
                    }
                    onClicked: {
                        popup.whiteboard.color = modelData
                        popup.close()
                    }
                }
            }
        }

        TextField {
            id: customColor

            objectName: "whiteboardCustomColor"
            width: parent.width
            height: 30
            placeholderText: "#RRGGBB"
            selectByMouse: true
            color: ThemeControls.AppTheme.viewerOverlayText
            background: Rectangle {
                radius: 4
                color: ThemeControls.AppTheme.viewerOverlayControl
                border.width: 1
                border.color: customColor.activeFocus ? ThemeControls.AppTheme.focus
                                                      : ThemeControls.AppTheme.viewerOverlayBorder
            }
            onAccepted: {
                // A name that is not a colour leaves the model's colour as it was.
                popup.whiteboard.color = text
                popup.showModelColor()
                popup.close()
            }
        }
    }
}

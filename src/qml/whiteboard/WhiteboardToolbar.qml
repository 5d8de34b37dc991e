import QtQuick
import QtQuick.Controls.Basic
import ".." as ThemeControls

// The whiteboard's floating toolbar: the drawing-mode switch and the seven
// tools on the first row; colour, size and the board actions on the second,
// shown while drawing. A row too narrow for both of its groups wraps the
// trailing group onto a second line.
Rectangle {
    id: toolbar

    required property QtObject overlay
    readonly property var whiteboard: overlay.model
    readonly property bool active: whiteboard ? whiteboard.active : false
    readonly property real primaryPreferredWidth: active ? primaryLeading.width + 4 + primaryTrailing.width
                                                         : modeToggle.width + 4 + inactiveListButton.width
    readonly property real secondaryPreferredWidth: active ? secondaryLeading.width + 4 + secondaryTrailing.width : 0
    readonly property real preferredContentWidth: Math.max(primaryPreferredWidth, secondaryPreferredWidth)

    signal colorRequested()
    signal placeRequested()

    objectName: "whiteboardToolbar"
    width: Math.max(0, Math.min(overlay.width - 28, overlay.toolbarMaximumWidth, preferredContentWidth + 12))
    height: active ? content.height + 12 : 46
    radius: 6
    color: ThemeControls.AppTheme.viewerOverlayStrong
    border.width: 1
    border.color: !active ? ThemeControls.AppTheme.viewerOverlayBorder
                          : ThemeControls.AppTheme.dark ? "#8b978d" : "#758176"
    clip: true

    Item {
        id: content

        objectName: "whiteboardToolbarContent"
        anchors.centerIn: parent
        width: Math.max(0, toolbar.width - 12)
        height: primaryRow.height + (secondaryRow.visible ? 4 + secondaryRow.height : 0)

        Item {
            id: primaryRow

            readonly property bool fits: width >= toolbar.primaryPreferredWidth

            objectName: "whiteboardPrimaryToolbarRow"
            width: content.width
            height: !toolbar.active || fits ? 34 : 72

            Row {
                id: primaryLeading

                spacing: 4

                ThemeControls.ThemedButton {
                    id: modeToggle

                    objectName: "whiteboardModeToggle"
                    contentObjectName: "whiteboardModeToggleLabel"
                    width: Math.max(98, implicitWidth + 4)
                    height: 34
                    implicitWidth: implicitContentWidth + leftPadding + rightPadding
                    checkable: true
                    elideText: false
                    text: "Whiteboard"
                    enabled: toolbar.overlay.available
                    checked: toolbar.active
                    ToolTip.visible: hovered
                    ToolTip.delay: 350
                    ToolTip.text: toolbar.overlay.available ? "Draw over the 3D viewer" : "Load a map to use the whiteboard"
                    onToggled: {
                        toolbar.whiteboard.active = checked
                        checked = Qt.binding(() => toolbar.active)
                    }
                }

                Item {
                    width: 1
                    height: 34
                    visible: toolbar.active

                    Rectangle {
                        anchors.fill: parent
                        anchors.topMargin: 5
                        anchors.bottomMargin: 5
                        color: ThemeControls.AppTheme.viewerOverlayBorder
                    }
                }

                WhiteboardToolButton { whiteboard: toolbar.whiteboard; toolId: "select"; label: "Select"; buttonWidth: 56 }
                WhiteboardToolButton { whiteboard: toolbar.whiteboard; toolId: "pen"; label: "Pen"; buttonWidth: 48 }
                WhiteboardToolButton { whiteboard: toolbar.whiteboard; toolId: "line"; label: "Line"; buttonWidth: 48 }
            }

            ThemeControls.ThemedButton {
                id: inactiveListButton

                objectName: "whiteboardInactiveListButton"
                x: modeToggle.width + 4
                width: Math.max(76, implicitWidth + 4)
                height: 32
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                visible: !toolbar.active
                elideText: false
                text: "Drawings"
                onClicked: toolbar.overlay.drawingListOpen = !toolbar.overlay.drawingListOpen
            }

            Row {
                id: primaryTrailing

                spacing: 4
                x: toolbar.active && primaryRow.fits ? primaryLeading.width + 4 : 0
                y: toolbar.active && !primaryRow.fits ? 38 : 0

                WhiteboardToolButton { whiteboard: toolbar.whiteboard; toolId: "rectangle"; label: "Rect"; buttonWidth: 48 }
                WhiteboardToolButton { whiteboard: toolbar.whiteboard; toolId: "ellipse"; label: "Ellipse"; buttonWidth: 58 }
                WhiteboardToolButton { whiteboard: toolbar.whiteboard; toolId: "text"; label: "Text"; buttonWidth: 48 }
                WhiteboardToolButton { whiteboard: toolbar.whiteboard; toolId: "eraser"; label: "Erase"; buttonWidth: 52 }
            }
        }

        Item {
            id: secondaryRow

            readonly property bool fits: width >= toolbar.secondaryPreferredWidth

            objectName: "whiteboardSecondaryToolbarRow"
            visible: toolbar.active
            y: primaryRow.height + 4
            width: content.width
            height: fits ? 34 : 72

            Row {
                id: secondaryLeading

                spacing: 4

                ThemeControls.ThemedToolButton {
                    id: colorButton

                    objectName: "whiteboardColorButton"
                    width: 34
                    height: 34
                    Accessible.name: "Drawing color"
                    ToolTip.visible: hovered
                    ToolTip.delay: 350
                    ToolTip.text: "Drawing color"
                    contentItem: Item {
                        Rectangle {
                            anchors.centerIn: parent
                            width: 18
                            height: 18
                            radius: 3
                            color: toolbar.whiteboard ? toolbar.whiteboard.color : "transparent"
                            border.width: 1
                            border.color: ThemeControls.AppTheme.viewerOverlayMuted
                        }
                    }
                    onClicked: toolbar.colorRequested()
                }

                Label {
                    height: 34
                    text: "Size"
                    color: ThemeControls.AppTheme.viewerOverlayMuted
                    font.pixelSize: 11
                    verticalAlignment: Text.AlignVCenter
                }

                ThemeControls.ThemedSlider {
                    id: sizeSlider

                    objectName: "whiteboardSizeSlider"
                    width: 70
                    height: 34
                    from: 1
                    to: 24
                    stepSize: 1
                    value: toolbar.whiteboard ? toolbar.whiteboard.size : 1
                    Accessible.name: "Drawing size"
                    ToolTip.visible: hovered || pressed
                    ToolTip.text: "%1 px".arg(Math.round(value))
                    onMoved: toolbar.whiteboard.size = value
                }

                ThemeControls.SliderValueField {
                    objectName: "whiteboardSizeSliderValueField"
                    width: 62
                    height: 34
                    suffix: "px"
                    accessibleName: "Drawing size exact value"
                    value: toolbar.whiteboard ? String(toolbar.whiteboard.size) : "1"
                    from: 1
                    to: 24
                    maximumEnabled: false
                    integer: true
                    fieldColor: ThemeControls.AppTheme.viewerOverlayControl
                    fieldDisabledColor: ThemeControls.AppTheme.viewerOverlayControl
                    fieldBorderColor: ThemeControls.AppTheme.viewerOverlayBorder
                    fieldTextColor: ThemeControls.AppTheme.viewerOverlayText
                    fieldDisabledTextColor: ThemeControls.AppTheme.viewerOverlayMuted
                    onEdited: edited => toolbar.whiteboard.size = Number(edited)
                }
            }

            Row {
                id: secondaryTrailing

                spacing: 4
                x: secondaryRow.fits ? secondaryLeading.width + 4 : 0
                y: secondaryRow.fits ? 0 : 38

                ThemeControls.ThemedToolButton {
                    objectName: "whiteboardDeleteButton"
                    width: 34
                    height: 34
                    elideText: false
                    text: "\u00d7"
                    font.pixelSize: 22
                    enabled: toolbar.whiteboard ? toolbar.whiteboard.selectedIndex >= 0 : false
                    Accessible.name: "Delete selected item"
                    ToolTip.visible: hovered
                    ToolTip.delay: 350
                    ToolTip.text: "Delete selected item"
                    onClicked: toolbar.whiteboard.removeSelected()
                }

                ThemeControls.ThemedButton {
                    objectName: "whiteboardPickUpButton"
                    width: Math.max(66, implicitWidth + 4)
                    height: 32
                    implicitWidth: implicitContentWidth + leftPadding + rightPadding
                    elideText: false
                    text: "Pick up"
                    enabled: toolbar.whiteboard ? toolbar.whiteboard.count === 0 && toolbar.whiteboard.selectedBoardIndex >= 0
                                                : false
                    ToolTip.visible: hovered
                    ToolTip.delay: 350
                    ToolTip.text: "Pick up the selected drawing so it can be placed again"
                    onClicked: toolbar.whiteboard.pickUpBoard(toolbar.whiteboard.selectedBoardIndex)
                }

                ThemeControls.ThemedButton {
                    objectName: "whiteboardPlaceButton"
                    width: Math.max(58, implicitWidth + 4)
                    height: 32
                    implicitWidth: implicitContentWidth + leftPadding + rightPadding
                    elideText: false
                    text: "Place"
                    enabled: toolbar.whiteboard ? toolbar.whiteboard.count > 0 && toolbar.whiteboard.mapKey !== ""
                                                  && toolbar.whiteboard.mapName !== "" : false
                    ToolTip.visible: hovered
                    ToolTip.delay: 350
                    ToolTip.text: "Place this drawing at the current camera view"
                    onClicked: toolbar.placeRequested()
                }

                ThemeControls.ThemedButton {
                    objectName: "whiteboardActiveListButton"
                    width: Math.max(72, implicitWidth + 4)
                    height: 32
                    implicitWidth: implicitContentWidth + leftPadding + rightPadding
                    elideText: false
                    text: "Drawings"
                    onClicked: toolbar.overlay.drawingListOpen = !toolbar.overlay.drawingListOpen
                }
            }
        }
    }
}

import QtQuick
import ".." as ThemeControls

// One tool of the whiteboard's toolbar: checked while it is the model's tool.
ThemeControls.ThemedButton {
    id: button

    required property QtObject whiteboard
    required property string toolId
    required property string label
    required property real buttonWidth

    objectName: "whiteboardToolButton_" + toolId
    visible: whiteboard ? whiteboard.active : false
    // The label's own width: the background's minimum would make every tool 100 wide.
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    width: Math.max(buttonWidth, implicitWidth + 4)
    height: 32
    leftPadding: 8
    rightPadding: 8
    checkable: true
    elideText: false
    text: label
    checked: whiteboard ? whiteboard.tool === toolId : false
    onClicked: {
        whiteboard.tool = toolId
        // A click on the tool in use would untoggle it; the model's tool decides.
        checked = Qt.binding(() => whiteboard ? whiteboard.tool === toolId : false)
    }
}

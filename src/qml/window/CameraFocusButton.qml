import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ".." as Ui

// One button of the camera focus toolbar, as wide as its label needs: the
// themed button's frame alone asks for 100, which would push the row over
// the whiteboard's toolbar. (Declared inline, the compiled binding of the
// width lost to the frame's.)
Ui.ThemedButton {
    property string toolTipText
    // Why the button is disabled, shown by the toolbar while it is.
    property string unavailableReason
    property real minimumWidth: 0

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    Layout.preferredHeight: 32
    Layout.preferredWidth: Math.max(minimumWidth, implicitWidth)
    ToolTip.visible: hovered
    ToolTip.delay: 350
    ToolTip.text: toolTipText
}

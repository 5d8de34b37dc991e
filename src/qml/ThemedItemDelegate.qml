import QtQuick
import QtQuick.Controls.Basic

// A list row: no fill at rest, the selection colour when hovered or highlighted.
ItemDelegate {
    id: control

    readonly property bool themedControl: true
    readonly property color effectiveBackgroundColor: !enabled ? AppTheme.disabledSurface
        : down ? AppTheme.controlPressed
        : (highlighted || hovered) ? AppTheme.selection : "transparent"
    readonly property color effectiveTextColor: enabled ? AppTheme.text : AppTheme.disabledText

    hoverEnabled: true

    contentItem: Label {
        text: control.text
        font: control.font
        color: control.effectiveTextColor
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 40
        color: control.effectiveBackgroundColor
        border.color: AppTheme.focus
        border.width: control.activeFocus ? 2 : 0
    }
}

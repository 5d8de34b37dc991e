import QtQuick
import QtQuick.Controls.Basic

// A push button in the theme's colours. The label draws the text only; the
// icon colour still follows the label so an icon set later matches it.
Button {
    id: control

    readonly property bool themedControl: true
    property string contentObjectName: ""
    property bool elideText: true

    readonly property color effectiveBackgroundColor: {
        if (!enabled)
            return AppTheme.disabledSurface
        if (highlighted || checked)
            return down ? AppTheme.accentPressed : hovered ? AppTheme.accentHover : AppTheme.accent
        if (down)
            return AppTheme.controlPressed
        if (hovered)
            return AppTheme.controlHover
        return flat ? "transparent" : AppTheme.control
    }
    readonly property color effectiveBorderColor: {
        if (!enabled)
            return AppTheme.border
        if (activeFocus)
            return AppTheme.focus
        if (highlighted || checked)
            return AppTheme.accentBorder
        if (flat && !hovered && !down)
            return "transparent"
        return AppTheme.borderStrong
    }
    readonly property color effectiveTextColor: !enabled ? AppTheme.disabledText
        : (highlighted || checked) ? AppTheme.textOnAccent : AppTheme.text

    hoverEnabled: true
    implicitHeight: 34
    leftPadding: 12
    rightPadding: 12
    topPadding: 6
    bottomPadding: 6
    icon.color: effectiveTextColor

    contentItem: Label {
        objectName: control.contentObjectName
        text: control.text
        font: control.font
        color: control.effectiveTextColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: control.elideText ? Text.ElideRight : Text.ElideNone
    }

    background: Rectangle {
        implicitWidth: 100
        radius: 5
        color: control.effectiveBackgroundColor
        border.color: control.effectiveBorderColor
        border.width: control.activeFocus ? 2 : 1
    }
}

import QtQuick
import QtQuick.Controls.Basic

Switch {
    id: control

    readonly property bool themedControl: true
    readonly property color effectiveTrackColor: {
        if (!enabled)
            return AppTheme.disabledSurface
        if (checked)
            return down ? AppTheme.accentPressed : hovered ? AppTheme.accentHover : AppTheme.accent
        if (down)
            return AppTheme.controlPressed
        return hovered ? AppTheme.controlHover : AppTheme.control
    }
    readonly property color effectiveBorderColor: !enabled ? AppTheme.border
        : activeFocus ? AppTheme.focus
        : checked ? AppTheme.accentBorder : AppTheme.borderStrong
    readonly property color effectiveTextColor: enabled ? AppTheme.text : AppTheme.disabledText

    hoverEnabled: true
    implicitHeight: 32
    spacing: 9

    indicator: Rectangle {
        x: control.leftPadding
        y: Math.round((control.height - height) / 2)
        width: 42
        height: 22
        radius: height / 2
        color: control.effectiveTrackColor
        border.color: control.effectiveBorderColor
        border.width: control.activeFocus ? 2 : 1

        // The knob follows `checked` only, so a programmatic change slides
        // it just as a click does.
        Rectangle {
            x: control.checked ? parent.width - 19 : 3
            y: 3
            width: 16
            height: 16
            radius: 8
            color: !control.enabled ? AppTheme.disabledText
                : control.checked ? AppTheme.textOnAccent : AppTheme.text

            Behavior on x {
                NumberAnimation { duration: 90 }
            }
        }
    }

    contentItem: Label {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: control.effectiveTextColor
        verticalAlignment: Text.AlignVCenter
    }
}

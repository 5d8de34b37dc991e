import QtQuick
import QtQuick.Controls.Basic
import ".." as ThemeControls

// The themed drop-down. It always opens downwards and stops 8 px above the
// window's bottom edge; its rows exist only while the list is open.
ComboBox {
    id: combo

    readonly property bool slotStyled: true
    readonly property bool themedControl: true
    readonly property color effectiveBackgroundColor: !enabled ? ThemeControls.AppTheme.disabledSurface
        : pressed ? ThemeControls.AppTheme.controlPressed
        : hovered ? ThemeControls.AppTheme.controlHover : ThemeControls.AppTheme.surface
    readonly property color effectiveBorderColor: !enabled ? ThemeControls.AppTheme.border
        : popup.visible ? ThemeControls.AppTheme.accent
        : activeFocus ? ThemeControls.AppTheme.focus : ThemeControls.AppTheme.border
    readonly property color effectiveTextColor: enabled ? ThemeControls.AppTheme.text : ThemeControls.AppTheme.disabledText

    function partName(suffix, fallback) {
        return objectName !== "" ? objectName + suffix : fallback
    }

    hoverEnabled: true
    implicitHeight: 36
    leftPadding: 12
    rightPadding: 38

    contentItem: Text {
        objectName: combo.partName("Content", "styledComboContent")
        text: combo.displayText
        font: combo.font
        color: combo.effectiveTextColor
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    // A downward chevron drawn from two bars.
    indicator: Item {
        x: combo.width - width - 11
        y: Math.round((combo.height - height) / 2)
        width: 18
        height: 18

        Repeater {
            model: 2

            Rectangle {
                required property int index
                x: index === 0 ? 2.5 : 8.5
                y: 8
                width: 7
                height: 1.5
                radius: 1
                rotation: index === 0 ? 42 : -42
                color: combo.enabled ? ThemeControls.AppTheme.textMuted : ThemeControls.AppTheme.disabledText
            }
        }
    }

    background: Rectangle {
        radius: 7
        color: combo.effectiveBackgroundColor
        border.width: combo.popup.visible || combo.activeFocus ? 2 : 1
        border.color: combo.effectiveBorderColor
    }

    delegate: ThemeControls.ThemedItemDelegate {
        required property int index

        width: combo.popup.width - 2
        height: 36
        leftPadding: 11
        rightPadding: 11
        text: combo.textAt(index)
        highlighted: combo.highlightedIndex === index
    }

    popup: Popup {
        objectName: combo.partName("Popup", "styledComboPopup")

        // Room from the combo's bottom edge (less the overlapping pixel) down
        // to the bottom margin; read again each time the popup opens.
        readonly property real roomBelow: {
            const window = combo.Window.window
            if (!visible || !window)
                return 0
            const bottom = combo.mapToItem(null, 0, combo.height).y - 1
            return Math.max(0, window.height - bottom - bottomMargin)
        }

        y: combo.height - 1
        width: Math.min(combo.width, combo.Window.width - leftMargin - rightMargin)
        margins: 8
        padding: 1
        implicitHeight: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, roomBelow)

        contentItem: ListView {
            objectName: combo.partName("PopupList", "styledComboPopupList")
            clip: true
            implicitHeight: contentHeight
            model: combo.popup.visible ? combo.delegateModel : null
            currentIndex: combo.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            ScrollBar.vertical: ScrollBar {}
        }

        background: Rectangle {
            color: ThemeControls.AppTheme.surface
            border.width: 1
            border.color: ThemeControls.AppTheme.borderStrong
            radius: 6
        }
    }
}

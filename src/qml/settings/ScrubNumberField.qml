import QtQuick
import QtQuick.Controls.Basic
import ".." as ThemeControls
import "../NumberText.js" as NumberText

// A number field with a drag handle at its left end. Dragging the handle
// sideways steps the number from where the press started; typed text is
// handed on as typed, and the owner decides whether to store it.
TextField {
    id: field

    property string value: ""
    property string scrubLabel: "\u2194"
    property real dragStep: 1
    property int decimals: 0
    property bool integer: true
    property real minimum: -Number.MAX_VALUE
    property real maximum: Number.MAX_VALUE
    property real pixelsPerStep: 4
    property bool liveScrub: true
    readonly property bool scrubbable: true
    readonly property bool scrubbing: scrubArea.pressed

    signal edited(string value)

    function clampNumber(number) {
        return Math.max(Math.min(number, maximum), minimum)
    }

    function formatNumber(number) {
        const bounded = clampNumber(number)
        return integer ? NumberText.wholeNumber(bounded) : NumberText.trimmedFixed(bounded, decimals)
    }

    // Blank and non-numeric stored values are shown as they are.
    function displayValue() {
        if (value.trim() === "")
            return value
        const number = NumberText.lenient(value)
        return isFinite(number) ? formatNumber(number) : value
    }

    function synchronizeText() {
        if (!activeFocus && !scrubbing && text !== displayValue())
            text = displayValue()
    }

    // Every move measures from the press, so a modifier changed mid-drag
    // rescales the whole offset.
    function scrubBySteps(stepCount, modifiers) {
        let step = dragStep
        if (!integer && (modifiers & Qt.ShiftModifier))
            step *= 0.1
        if (modifiers & Qt.ControlModifier)
            step *= 10
        let proposed = scrubArea.startValue + stepCount * step
        if (integer)
            proposed = Math.round(proposed)
        const proposedText = formatNumber(proposed)
        if (proposedText === text)
            return
        text = proposedText
        if (liveScrub)
            edited(proposedText)
    }

    function finishScrub() {
        if (!liveScrub && text !== value) {
            edited(text)
            return
        }
        synchronizeText()
    }

    leftPadding: 30
    horizontalAlignment: TextInput.AlignRight
    selectByMouse: true

    QtObject {
        id: typedEntry
        property string text: ""
        property bool reported: false
    }

    Label {
        id: scrubHandle
        objectName: "scrubHandle"
        x: 8
        width: 16
        anchors.verticalCenter: parent.verticalCenter
        text: field.scrubLabel
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 12
        color: field.enabled ? ThemeControls.AppTheme.textMuted : ThemeControls.AppTheme.disabledText

        MouseArea {
            id: scrubArea
            objectName: "scrubArea"

            property real startX: 0
            property real startValue: 0

            anchors.fill: parent
            enabled: field.enabled
            hoverEnabled: true
            preventStealing: true
            cursorShape: Qt.SizeHorCursor

            ToolTip.visible: containsMouse && !pressed
            ToolTip.text: qsTr("Drag horizontally to adjust")

            onPressed: mouse => {
                startX = mouse.x
                const typed = NumberText.lenient(field.text)
                const stored = NumberText.lenient(field.value)
                startValue = isFinite(typed) ? typed : isFinite(stored) ? stored : 0
            }
            onPositionChanged: mouse => {
                if (pressed)
                    field.scrubBySteps(Math.round((mouse.x - startX) / field.pixelsPerStep), mouse.modifiers)
            }
            onReleased: field.finishScrub()
            onCanceled: field.synchronizeText()
        }
    }

    // Enter and then leaving the field finish one entry twice: it is
    // reported once.
    onEditingFinished: {
        if (typedEntry.reported && text === typedEntry.text)
            return
        if (text !== displayValue()) {
            typedEntry.text = text
            typedEntry.reported = true
            edited(text)
        } else {
            synchronizeText()
        }
    }
    onValueChanged: synchronizeText()
    onActiveFocusChanged: {
        if (!activeFocus)
            typedEntry.reported = false
        synchronizeText()
    }
    Component.onCompleted: synchronizeText()
}

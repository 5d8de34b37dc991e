import QtQuick
import QtQuick.Controls.Basic
import "NumberText.js" as NumberText

// The exact value of a bounded quantity, beside its slider. Typed text must be
// a plain decimal inside the bounds; a commit rewrites it into one canonical
// text and reports it. The field never stores: it shows `value`.
TextField {
    id: field

    property string value: ""
    property real from: 0
    property real to: 100
    property bool maximumEnabled: true
    property bool integer: false
    property string suffix: ""
    property string accessibleName: ""
    property color fieldColor: AppTheme.surface
    property color fieldDisabledColor: AppTheme.disabledSurface
    property color fieldBorderColor: AppTheme.borderStrong
    property color fieldTextColor: AppTheme.text
    property color fieldDisabledTextColor: AppTheme.disabledText

    readonly property bool exactValueEditor: true
    readonly property bool inputValid: isValidText(text)
    readonly property color effectiveBorderColor: validationFailed ? AppTheme.error
        : activeFocus ? AppTheme.focus : fieldBorderColor
    property bool validationFailed: false

    signal edited(string value)

    function parsedText(candidate) {
        const trimmed = String(candidate).trim()
        const pattern = integer ? /^[+-]?[0-9]+$/ : /^[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)$/
        return pattern.test(trimmed) ? Number(trimmed) : NaN
    }

    function isValidText(candidate) {
        const number = parsedText(candidate)
        return isFinite(number) && number >= from && (!maximumEnabled || number <= to)
    }

    function formatNumber(number) {
        let bounded = maximumEnabled ? Math.min(number, to) : number
        bounded = Math.max(bounded, from)
        if (integer)
            return NumberText.wholeNumber(bounded)
        return bounded === 0 ? "0" : NumberText.shortest(bounded)
    }

    function persistedText() {
        const stored = NumberText.lenient(value)
        return formatNumber(isFinite(stored) ? stored : from)
    }

    function synchronizeText(force) {
        if ((force || !activeFocus) && text !== persistedText())
            text = persistedText()
    }

    function synchronizeConfiguration() {
        if (!activeFocus)
            validationFailed = false
        synchronizeText(false)
    }

    function commitText() {
        if (!enabled || !isValidText(text)) {
            validationFailed = enabled
            if (!enabled)
                synchronizeText(true)
            return false
        }
        const canonical = formatNumber(parsedText(text))
        text = canonical
        validationFailed = false
        const stored = NumberText.lenient(value)
        if (!isFinite(stored) || stored !== Number(canonical))
            edited(canonical)
        return true
    }

    implicitWidth: suffix !== "" ? 82 : 70
    implicitHeight: 32
    leftPadding: 8
    rightPadding: suffixLabel.visible ? suffixLabel.width + 11 : 8
    horizontalAlignment: TextInput.AlignRight
    selectByMouse: true
    font.family: "monospace"
    inputMethodHints: Qt.ImhFormattedNumbersOnly
    color: enabled ? fieldTextColor : fieldDisabledTextColor

    Accessible.name: accessibleName
    Accessible.description: qsTr("Exact numeric value")

    ToolTip.visible: validationFailed
    ToolTip.text: {
        if (maximumEnabled)
            return integer ? qsTr("Enter a whole number from %1 to %2.").arg(from).arg(to)
                           : qsTr("Enter a number from %1 to %2.").arg(from).arg(to)
        return integer ? qsTr("Enter a whole number of at least %1.").arg(from)
                       : qsTr("Enter a number of at least %1.").arg(from)
    }

    background: Rectangle {
        radius: 4
        color: field.enabled ? field.fieldColor : field.fieldDisabledColor
        border.width: field.activeFocus || field.validationFailed ? 2 : 1
        border.color: field.effectiveBorderColor
    }

    QtObject {
        id: enterCommit
        property bool leaving: false
    }

    Label {
        id: suffixLabel
        objectName: "suffixLabel"
        anchors.right: parent.right
        anchors.rightMargin: 7
        anchors.verticalCenter: parent.verticalCenter
        visible: field.suffix !== ""
        text: field.suffix
        font.family: "monospace"
        font.pixelSize: 11
        color: field.enabled ? AppTheme.textMuted : field.fieldDisabledTextColor
    }

    onValueChanged: synchronizeConfiguration()
    onFromChanged: synchronizeConfiguration()
    onToChanged: synchronizeConfiguration()
    onIntegerChanged: synchronizeConfiguration()
    onEnabledChanged: {
        if (!enabled) {
            validationFailed = false
            synchronizeText(true)
        }
    }
    onTextEdited: validationFailed = false
    // Qt reports Enter as editingFinished and then accepted: Enter commits
    // through accepted alone, so a refused Enter keeps the error and the focus,
    // and editingFinished handles leaving the field, except for the focus that
    // an accepted Enter gives up, whose entry is already committed.
    onAccepted: {
        if (commitText()) {
            enterCommit.leaving = true
            focus = false
            enterCommit.leaving = false
        }
    }
    onEditingFinished: {
        if (activeFocus || enterCommit.leaving)
            return
        if (!commitText()) {
            synchronizeText(true)
            validationFailed = false
        }
    }
    Keys.onEscapePressed: event => {
        validationFailed = false
        synchronizeText(true)
        focus = false
        event.accepted = true
    }
    Component.onCompleted: synchronizeText(true)
}

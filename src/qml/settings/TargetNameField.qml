import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The name of a target model's selected target. It follows the selection
// while the user is not typing, and after a commit it shows what the model
// kept: the name trimmed, or the old one when the model refused.
TextField {
    id: field

    property var model

    function storedName() {
        const selected = model ? model.selectedTarget : null
        return selected && selected.name !== undefined ? selected.name : ""
    }

    function showStoredName() {
        text = storedName()
    }

    Layout.fillWidth: true
    maximumLength: 80
    selectByMouse: true
    // Enter and then leaving finish one edit twice; an unchanged name is no
    // edit at all.
    onEditingFinished: {
        if (text !== storedName())
            model.setName(model.selectedIndex, text)
        showStoredName()
    }
    onActiveFocusChanged: {
        if (!activeFocus)
            showStoredName()
    }
    onModelChanged: {
        if (!activeFocus)
            showStoredName()
    }
    Component.onCompleted: showStoredName()

    Connections {
        target: field.model
        ignoreUnknownSignals: true

        function onSelectedTargetChanged() {
            if (!field.activeFocus)
                field.showStoredName()
        }
    }
}

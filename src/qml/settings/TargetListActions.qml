import QtQuick
import QtQuick.Layouts
import ".." as ThemeControls

// Duplicate, focus and remove for a target model's selected target. Focus
// stays usable while editing is locked; the host answers `focusRequested`.
RowLayout {
    id: actions

    property var model
    property bool editable: false
    property string objectNamePart: ""

    signal focusRequested()

    readonly property int count: model ? model.count : 0
    readonly property int maximumCount: model ? model.maximumCount : 0

    Layout.fillWidth: true
    spacing: 6

    ThemeControls.ThemedButton {
        objectName: "duplicate" + actions.objectNamePart + "Button"
        Layout.fillWidth: true
        text: qsTr("Duplicate")
        enabled: actions.editable && actions.count < actions.maximumCount
        onClicked: actions.model.duplicateSelected()
    }

    ThemeControls.ThemedButton {
        objectName: "focus" + actions.objectNamePart + "Button"
        Layout.fillWidth: true
        text: qsTr("Focus")
        enabled: actions.count > 0
        onClicked: actions.focusRequested()
    }

    ThemeControls.ThemedButton {
        objectName: "remove" + actions.objectNamePart + "Button"
        Layout.fillWidth: true
        text: qsTr("Remove")
        enabled: actions.editable && actions.count > 1
        onClicked: actions.model.removeTarget(actions.model.selectedIndex)
    }
}

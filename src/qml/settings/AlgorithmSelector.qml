import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Chooses one registered option (a search algorithm or an evaluation target)
// and shows the settings page its record names. The selector keeps no
// selection: the combo follows `selectedId`, and a pick is only requested.
ColumnLayout {
    id: selector

    property string title: ""
    property string comboObjectName: ""
    property var options: []
    property string selectedId: ""
    property var controller
    property var viewer
    property var viewport

    readonly property var selectedOption: combo.currentIndex >= 0 && combo.currentIndex < options.length
        ? options[combo.currentIndex] : null
    readonly property bool settingsLoaded: pageLoader.status === Loader.Ready && pageLoader.item !== null
    readonly property var settingsItem: settingsLoaded ? pageLoader.item : null
    readonly property string settingsObjectName: settingsLoaded ? pageLoader.item.objectName : ""

    signal selectionRequested(string id)

    function optionIndex(id) {
        for (let index = 0; index < options.length; ++index) {
            if (options[index].id === id)
                return index
        }
        return -1
    }

    spacing: 6

    Label {
        visible: text !== ""
        text: selector.title
        font.weight: Font.Medium
    }

    StyledComboBox {
        id: combo
        objectName: selector.comboObjectName
        Layout.fillWidth: true
        model: selector.options
        textRole: "label"
        valueRole: "id"
        currentIndex: selector.optionIndex(selector.selectedId)
        enabled: !(selector.controller && selector.controller.running)
        onActivated: index => {
            selector.selectionRequested(String(valueAt(index)))
            currentIndex = Qt.binding(() => selector.optionIndex(selector.selectedId))
        }
    }

    Loader {
        id: pageLoader
        objectName: selector.comboObjectName + "SettingsLoader"
        Layout.fillWidth: true
        Layout.preferredHeight: selector.settingsLoaded ? item.implicitHeight : 0
        active: selector.selectedOption !== null && !!selector.selectedOption.settingsComponent
        visible: active
        source: active ? selector.selectedOption.settingsComponent : ""
        // A page takes the controller on every load; the viewer and the
        // viewport only when it declares them.
        onLoaded: {
            item.controller = selector.controller
            if ("viewer" in item)
                item.viewer = selector.viewer
            if ("viewport" in item)
                item.viewport = selector.viewport
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "SettingsMap.js" as SettingsMap

// Three scrub fields X, Y and Z over three keys of a settings map.
ColumnLayout {
    id: group

    property string title: ""
    property var settings: ({})
    property var updateSetting
    property bool running: false
    property string xKey: "x"
    property string yKey: "y"
    property string zKey: "z"
    property real dragStep: 0.1
    property int decimals: 3
    property real minimum: -Number.MAX_VALUE
    property real maximum: Number.MAX_VALUE

    Layout.fillWidth: true
    spacing: 4

    Label {
        visible: text !== ""
        text: group.title
        font.weight: Font.Medium
    }

    GridLayout {
        Layout.fillWidth: true
        columns: 3
        columnSpacing: 6

        Repeater {
            model: [
                { handle: "X", key: group.xKey },
                { handle: "Y", key: group.yKey },
                { handle: "Z", key: group.zKey }
            ]

            ScrubNumberField {
                required property var modelData
                Layout.fillWidth: true
                scrubLabel: modelData.handle
                value: SettingsMap.text(group.settings, modelData.key)
                enabled: !group.running
                integer: false
                dragStep: group.dragStep
                decimals: group.decimals
                minimum: group.minimum
                maximum: group.maximum
                onEdited: value => group.updateSetting(modelData.key, value)
            }
        }
    }
}

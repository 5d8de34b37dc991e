import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quenwick.Viewer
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
            model: RecordListModel {
                roles: ({ handle: "", settingKey: "" })
                records: [
                    { handle: "X", settingKey: group.xKey },
                    { handle: "Y", settingKey: group.yKey },
                    { handle: "Z", settingKey: group.zKey }
                ]
            }

            ScrubNumberField {
                id: axisField
                required property string handle
                required property string settingKey
                Layout.fillWidth: true
                scrubLabel: handle
                value: SettingsMap.text(group.settings, settingKey)
                enabled: !group.running
                integer: false
                dragStep: group.dragStep
                decimals: group.decimals
                minimum: group.minimum
                maximum: group.maximum
                onEdited: value => group.updateSetting(axisField.settingKey, value)
            }
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Quenwick.Viewer
import "SettingsMap.js" as SettingsMap

// The time window of a mutator or target: two millisecond rows over a
// settings map, every edit handed to `updateSetting` as it comes.
ColumnLayout {
    id: group

    property var settings: ({})
    property var updateSetting
    property bool running: false
    property string minimumKey: "minTimeMs"
    property string maximumKey: "maxTimeMs"
    property string minimumLabel: qsTr("Minimum time (ms)")
    property string maximumLabel: qsTr("Maximum time (ms)")

    Layout.fillWidth: true
    spacing: 6

    Repeater {
        model: RecordListModel {
            roles: ({ rowLabel: "", settingKey: "", fieldName: "" })
            records: [
                { rowLabel: group.minimumLabel, settingKey: group.minimumKey, fieldName: "minimumTimeField" },
                { rowLabel: group.maximumLabel, settingKey: group.maximumKey, fieldName: "maximumTimeField" }
            ]
        }

        SettingTextField {
            id: row
            required property string rowLabel
            required property string settingKey
            required property string fieldName
            label: rowLabel
            value: SettingsMap.text(group.settings, settingKey)
            fieldObjectName: fieldName
            dragStep: 10
            minimum: 0
            running: group.running
            onEdited: value => group.updateSetting(row.settingKey, value)
        }
    }
}

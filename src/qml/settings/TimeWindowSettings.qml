import QtQuick
import QtQuick.Layouts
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
        model: [
            { label: group.minimumLabel, key: group.minimumKey, fieldName: "minimumTimeField" },
            { label: group.maximumLabel, key: group.maximumKey, fieldName: "maximumTimeField" }
        ]

        SettingTextField {
            required property var modelData
            label: modelData.label
            value: SettingsMap.text(group.settings, modelData.key)
            fieldObjectName: modelData.fieldName
            dragStep: 10
            minimum: 0
            running: group.running
            onEdited: value => group.updateSetting(modelData.key, value)
        }
    }
}

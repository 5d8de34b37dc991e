import QtQuick
import "SettingsMap.js" as SettingsMap

// A combo row over one key of a settings form (see FormTextField); an absent
// key shows `fallback`.
SettingCombo {
    property var form
    property string key: ""
    property string fallback: ""

    value: {
        const settings = form ? form.settings : null
        return settings && settings[key] !== undefined ? SettingsMap.text(settings, key) : fallback
    }
    running: form ? form.running : false
    onSelected: value => form.updateSetting(key, value)
}

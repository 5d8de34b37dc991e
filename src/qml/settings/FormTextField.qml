import QtQuick
import "SettingsMap.js" as SettingsMap

// A text row over one key of a settings form: an object with `settings`,
// `running` and `updateSetting(key, value)`, as every settings page is.
SettingTextField {
    property var form
    property string key: ""

    value: SettingsMap.text(form ? form.settings : null, key)
    running: form ? form.running : false
    onEdited: value => form.updateSetting(key, value)
}

import QtQuick
import "SettingsMap.js" as SettingsMap

// A slider row over one key of a settings form (see FormTextField).
SettingSlider {
    property var form
    property string key: ""

    value: SettingsMap.text(form ? form.settings : null, key)
    running: form ? form.running : false
    onEdited: value => form.updateSetting(key, value)
}

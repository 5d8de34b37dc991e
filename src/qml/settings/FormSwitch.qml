import QtQuick
import "SettingsMap.js" as SettingsMap

// A switch row over one key of a settings form (see FormTextField): on
// exactly when the stored text is "true".
SettingSwitch {
    property var form
    property string key: ""

    checked: SettingsMap.text(form ? form.settings : null, key) === "true"
    running: form ? form.running : false
    onToggled: checked => form.updateSetting(key, checked ? "true" : "false")
}

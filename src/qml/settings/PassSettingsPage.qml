import QtQuick
import QtQuick.Layouts

// What every input-modifier page is: a form over one pass's settings that
// starts with the pass's time window. The modifier composition hands it the
// settings, the running state and the writer.
ColumnLayout {
    id: page

    property var settings: ({})
    property var updateSetting
    property bool running: false

    Layout.fillWidth: true
    spacing: 6

    TimeWindowSettings {
        settings: page.settings
        updateSetting: page.updateSetting
        running: page.running
    }
}

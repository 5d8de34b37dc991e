import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ".." as ThemeControls

RowLayout {
    id: row

    property string label: ""
    property bool checked: false
    property bool running: false

    signal toggled(bool checked)

    Layout.fillWidth: true
    spacing: 12

    Label {
        Layout.fillWidth: true
        text: row.label
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
    }

    ThemeControls.ThemedSwitch {
        checked: row.checked
        enabled: !row.running
        onToggled: {
            row.toggled(checked)
            // Back on the stored state, also when the owner refused the toggle.
            checked = Qt.binding(() => row.checked)
        }
    }
}

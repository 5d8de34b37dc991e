import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// One choice among fixed options. The combo shows the option whose `value`
// equals `value`, and a pick is reported, not stored.
RowLayout {
    id: row

    property string label: ""
    property var options: []
    property string value: ""
    property bool running: false
    property string comboObjectName: ""

    signal selected(string value)

    function valueIndex() {
        for (let index = 0; index < options.length; ++index) {
            if (options[index].value === value)
                return index
        }
        return -1
    }

    Layout.fillWidth: true
    spacing: 12

    Label {
        Layout.fillWidth: true
        text: row.label
        verticalAlignment: Text.AlignVCenter
    }

    StyledComboBox {
        objectName: row.comboObjectName
        Layout.preferredWidth: 160
        model: row.options
        textRole: "label"
        valueRole: "value"
        currentIndex: row.valueIndex()
        enabled: !row.running
        onActivated: index => {
            row.selected(String(valueAt(index)))
            // Back on the stored choice, also when the owner refused the pick.
            currentIndex = Qt.binding(() => row.valueIndex())
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

RowLayout {
    id: row

    property string label: ""
    property string value: ""
    property bool running: false
    property string fieldObjectName: ""
    property real dragStep: 1
    property bool liveScrub: true
    property int decimals: 0
    property bool integer: true
    property real minimum: -Number.MAX_VALUE
    property real maximum: Number.MAX_VALUE
    readonly property bool scrubbable: true

    signal edited(string value)

    Layout.fillWidth: true
    spacing: 12

    Label {
        Layout.fillWidth: true
        text: row.label
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
    }

    ScrubNumberField {
        objectName: row.fieldObjectName
        Layout.preferredWidth: 126
        value: row.value
        enabled: !row.running
        dragStep: row.dragStep
        liveScrub: row.liveScrub
        decimals: row.decimals
        integer: row.integer
        minimum: row.minimum
        maximum: row.maximum
        onEdited: value => row.edited(value)
    }
}

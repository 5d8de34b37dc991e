import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ".." as ThemeControls
import "../NumberText.js" as NumberText

// A bounded number as a snapping slider and, beside it, its exact value.
// The two never talk to each other: both show `value`.
RowLayout {
    id: row

    property string label: ""
    property string value: ""
    property bool running: false
    property string sliderObjectName: ""
    property string fieldObjectName: sliderObjectName !== "" ? sliderObjectName + "ValueField" : ""
    property real from: 0
    property real to: 100
    property real stepSize: 1
    property int decimals: 0
    property string suffix: ""
    readonly property bool boundedSlider: true
    readonly property real numericValue: {
        const number = NumberText.lenient(value)
        return isFinite(number) ? Math.min(Math.max(number, from), to) : from
    }

    signal edited(string value)

    function formatNumber(number) {
        return NumberText.trimmedFixed(number, decimals)
    }

    Layout.fillWidth: true
    spacing: 10

    Label {
        Layout.fillWidth: true
        text: row.label
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
    }

    ThemeControls.ThemedSlider {
        objectName: row.sliderObjectName
        Layout.preferredWidth: 132
        from: row.from
        to: row.to
        stepSize: row.stepSize
        snapMode: Slider.SnapAlways
        value: row.numericValue
        enabled: !row.running
        onMoved: {
            row.edited(row.formatNumber(value))
            // Back on the stored number, also when the owner refused the move.
            value = Qt.binding(() => row.numericValue)
        }
    }

    ThemeControls.SliderValueField {
        objectName: row.fieldObjectName
        Layout.preferredWidth: row.suffix !== "" ? 82 : 70
        value: row.value
        from: row.from
        to: row.to
        suffix: row.suffix
        accessibleName: qsTr("%1 exact value").arg(row.label)
        enabled: !row.running
        onEdited: value => row.edited(value)
    }
}

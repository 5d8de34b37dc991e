import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ".." as Ui

// One live figure of a running search: a caption over its value.
Rectangle {
    id: card

    property string caption: ""
    property string value: ""
    property int valuePixelSize: 13
    property string valueObjectName: ""
    // What the figure counts, shown while the pointer rests on the card.
    property string explanation: ""

    implicitHeight: 58
    radius: 7
    color: Ui.AppTheme.surfaceRaised
    border.width: 1
    border.color: Ui.AppTheme.border
    clip: true

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && card.explanation !== ""
    ToolTip.delay: 350
    ToolTip.text: card.explanation

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 2

        Label {
            Layout.fillWidth: true
            text: card.caption
            color: Ui.AppTheme.textMuted
            font.pixelSize: 10
            horizontalAlignment: Text.AlignHCenter
        }
        Label {
            objectName: card.valueObjectName
            Layout.fillWidth: true
            text: card.value
            color: Ui.AppTheme.text
            font.family: "monospace"
            font.weight: Font.DemiBold
            font.pixelSize: card.valuePixelSize
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
        }
    }
}

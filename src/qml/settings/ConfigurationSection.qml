import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ".." as ThemeControls

// A titled card; what is declared inside it goes into its content column.
Rectangle {
    id: section

    property string title: ""
    property string description: ""
    default property alias sectionContent: content.data

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 28
    radius: 10
    color: ThemeControls.AppTheme.panelAlternate
    border.width: 1
    border.color: ThemeControls.AppTheme.border

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 14
        spacing: 10

        Label {
            Layout.fillWidth: true
            text: section.title
            color: ThemeControls.AppTheme.text
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }

        Label {
            Layout.fillWidth: true
            visible: text !== ""
            text: section.description
            color: ThemeControls.AppTheme.textMuted
            font.pixelSize: 12
            wrapMode: Text.WordWrap
        }

        ColumnLayout {
            id: content
            Layout.fillWidth: true
            spacing: 8
        }
    }
}

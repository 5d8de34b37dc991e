import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ".." as Ui

// Stands in for a script editor while the script is too long to lay out
// at once: laying out megabytes of text takes the window many seconds and
// hundreds of megabytes. The script itself stays with the controller, so
// the search and the settings use it unchanged; the editor takes it only
// when the user asks.
Rectangle {
    id: notice

    property string script
    property string showButtonObjectName
    // Once the user has seen the editor (or typed in it) it keeps the text,
    // however long the script grows.
    property bool revealed: false
    readonly property int longestShownAtOnce: 65536
    readonly property bool holding: !revealed && script.length > longestShownAtOnce

    visible: holding
    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 16
    radius: 6
    color: Ui.AppTheme.surface
    border.width: 1
    border.color: Ui.AppTheme.border

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 8
        spacing: 6

        Label {
            Layout.fillWidth: true
            text: notice.holding ? notice.script.slice(0, 2048) : ""
            textFormat: Text.PlainText
            maximumLineCount: 6
            elide: Text.ElideRight
            font.family: "monospace"
            font.pixelSize: 12
            color: Ui.AppTheme.textMuted
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Label {
                Layout.fillWidth: true
                text: qsTr("%1 characters; the editor opens on request.")
                      .arg(Number(notice.script.length).toLocaleString(Qt.locale(), "f", 0))
                color: Ui.AppTheme.textFaint
                font.pixelSize: 11
                wrapMode: Text.WordWrap
            }
            Ui.ThemedButton {
                objectName: notice.showButtonObjectName
                text: qsTr("Open in editor")
                onClicked: notice.revealed = true
            }
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic

// One row of the debugger's code view: gutter, number, the highlighted text
// or its line editor, the inline values and the insert and delete buttons.
// A single click on the text toggles the breakpoint after a pause long
// enough to tell it from the double click that edits the line.
Rectangle {
    id: line

    required property int number
    required property string text
    required property string original
    required property string highlighted
    required property bool active
    required property bool breakpoint
    required property bool modified
    required property bool editable
    required property string inlineValue
    required property int index
    required property Item panel

    property bool editing: false
    readonly property var debuggerModel: panel.debuggerModel
    readonly property bool busy: debuggerModel.running || debuggerModel.stepping || debuggerModel.compiling
    readonly property bool draftModified: editing ? editor.text !== line.original : line.modified
    readonly property bool displayedActive: line.active && !panel.waitingForPause
        && debuggerModel.selectedFilePath === debuggerModel.activeFilePath
        && line.number === debuggerModel.activeLine
    readonly property int gutterEnd: 23

    width: Math.max(ListView.view ? ListView.view.width : 0, content.implicitWidth + 12)
    height: 28
    color: displayedActive ? AppTheme.codeActive : (index % 2 === 0 ? AppTheme.codeSurface : AppTheme.codeAlternate)

    function beginEdit() {
        if (!line.editable)
            return
        if (debuggerModel.running || debuggerModel.stepping) {
            panel.viewer.pause()
            return
        }
        panel.commitActiveEdit()
        editing = true
        panel.editingLine = line
        panel.hasDraftEdit = editor.text !== line.original
        editor.forceActiveFocus()
        editor.selectAll()
    }

    function commitEdit() {
        if (!editing)
            return
        const text = editor.text
        editing = false
        if (panel.editingLine === line)
            panel.editingLine = null
        panel.updateLine(line.number, text)
        panel.hasDraftEdit = false
    }

    function cancelEdit() {
        if (!editing)
            return
        editor.text = line.text
        editing = false
        if (panel.editingLine === line)
            panel.editingLine = null
        panel.hasDraftEdit = false
    }

    function insertAfter() { panel.insertLineAfter(line.number) }
    function deleteCurrent() { panel.deleteLine(line.number) }

    Rectangle {
        width: line.draftModified ? 3 : 0
        height: parent.height
        color: AppTheme.success
    }

    Row {
        id: content
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Item {
            width: 19
            height: 24

            Rectangle {
                anchors.centerIn: parent
                width: 9
                height: 9
                radius: 5
                color: AppTheme.codeBreakpoint
                visible: line.breakpoint
            }

            TapHandler {
                enabled: line.editable
                onTapped: line.panel.toggleBreakpoint(line.number)
            }
        }

        Text {
            width: 23
            anchors.verticalCenter: parent.verticalCenter
            text: line.number
            horizontalAlignment: Text.AlignRight
            font.family: "monospace"
            font.pixelSize: 10
            color: line.displayedActive ? AppTheme.info : AppTheme.codeLineNumber
        }

        TextField {
            id: editor
            objectName: "liveCodeEditableLine"
            visible: line.editing
            width: Math.max(255, contentWidth + 18)
            height: 25
            text: line.text
            selectByMouse: true
            font.family: "monospace"
            font.pixelSize: 11
            color: line.draftModified ? AppTheme.success : AppTheme.text
            leftPadding: 5
            rightPadding: 5
            topPadding: 2
            bottomPadding: 2
            background: Rectangle {
                radius: 3
                color: editor.activeFocus ? AppTheme.surface : "transparent"
                border.width: editor.activeFocus ? 1 : 0
                border.color: AppTheme.focus
            }
            onTextChanged: {
                if (line.editing)
                    line.panel.hasDraftEdit = text !== line.original
            }
            onEditingFinished: line.commitEdit()
            Keys.onEscapePressed: event => {
                line.cancelEdit()
                event.accepted = true
            }
            Keys.onReturnPressed: event => {
                const number = line.number
                line.commitEdit()
                line.panel.insertLineAfter(number)
                event.accepted = true
            }
        }

        Text {
            visible: !line.editing
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(255, implicitWidth)
            text: line.highlighted
            textFormat: Text.RichText
            color: AppTheme.text
            font.family: "monospace"
            font.pixelSize: 11
        }

        Text {
            visible: line.inlineValue !== ""
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 8
            text: line.inlineValue
            color: AppTheme.codeLineNumber
            font.family: "monospace"
            font.pixelSize: 9
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        z: 2
        visible: hover.hovered && !line.editing

        ThemedToolButton {
            objectName: "insertLiveCodeLineButton"
            width: 22
            height: 22
            implicitWidth: 22
            implicitHeight: 22
            text: "+"
            enabled: !line.busy && line.editable && line.number < line.panel.lineCount
            onClicked: line.insertAfter()
            ToolTip.visible: hovered
            ToolTip.delay: 0
            ToolTip.text: qsTr("Insert a source line after line %1").arg(line.number)
        }

        ThemedToolButton {
            objectName: "deleteLiveCodeLineButton"
            width: 22
            height: 22
            implicitWidth: 22
            implicitHeight: 22
            text: "\u00d7"
            enabled: !line.busy && line.panel.lineCount > 1
            onClicked: line.deleteCurrent()
            ToolTip.visible: hovered
            ToolTip.delay: 0
            ToolTip.text: qsTr("Delete source line %1").arg(line.number)
        }
    }

    HoverHandler { id: hover }

    Timer {
        id: lineBreakpointTimer
        interval: 280
        onTriggered: line.panel.toggleBreakpoint(line.number)
    }

    TapHandler {
        acceptedButtons: Qt.LeftButton
        enabled: !line.editing
        onSingleTapped: eventPoint => {
            if (eventPoint.position.x >= line.gutterEnd)
                lineBreakpointTimer.restart()
        }
        onDoubleTapped: eventPoint => {
            lineBreakpointTimer.stop()
            if (eventPoint.position.x >= line.gutterEnd)
                line.beginEdit()
        }
    }
}

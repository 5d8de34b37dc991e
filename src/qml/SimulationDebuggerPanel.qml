import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quenwick.Viewer

// The face of the source-level simulation debugger: restart, reset and
// step controls over the embedded source tree, the selected file's code view
// with breakpoints, live line edits and inline values, and what the running
// code printed. Every state lives in the debugger model; the panel keeps
// only which line is being edited, whether it holds a draft, and where its
// lists are scrolled.
Item {
    id: root

    required property QtObject viewer
    property bool expanded: false
    readonly property var debuggerModel: viewer ? viewer.simulationDebugger : null
    property Item editingLine: null
    property bool hasDraftEdit: false
    readonly property bool waitingForPause: debuggerModel ? debuggerModel.running : false
    readonly property int lineCount: debuggerModel ? debuggerModel.lines.length : 0
    readonly property int lineHeight: 28

    signal expansionRequested(bool expanded)

    implicitHeight: 760

    function commitActiveEdit() {
        if (editingLine)
            editingLine.commitEdit()
    }

    function cancelActiveEdit() {
        if (editingLine)
            editingLine.cancelEdit()
    }

    function escapeStyledText(value) {
        const text = value === undefined || value === null ? "" : String(value)
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }

    function sourceName(entry) {
        const name = entry && entry.name !== undefined ? String(entry.name) : ""
        if (!(entry && entry.modified && entry.breakpoint))
            return name
        let styled = ""
        for (let i = 0; i < name.length; ++i) {
            const colour = i % 2 === 0 ? AppTheme.codeBreakpoint : AppTheme.success
            styled += "<font color=\"" + colour + "\">" + escapeStyledText(name[i]) + "</font>"
        }
        return styled
    }

    function clampedPosition(list, position) {
        return Math.max(0, Math.min(position, list.contentHeight - list.height))
    }

    function restoreEditorPositions(sourcePosition, codePosition) {
        Qt.callLater(function() {
            sourceTree.forceLayout()
            codeView.forceLayout()
            sourceTree.contentY = clampedPosition(sourceTree, sourcePosition)
            codeView.contentY = clampedPosition(codeView, codePosition)
        })
    }

    function centreLine(lineNumber) {
        codeView.forceLayout()
        const target = (lineNumber - 0.5) * lineHeight - codeView.height / 2
        codeView.contentY = Math.max(0, Math.min(target, Math.max(0, codeView.contentHeight - codeView.height)))
    }

    function revealExecutingLine() {
        if (waitingForPause)
            return
        Qt.callLater(function() {
            if (!waitingForPause && debuggerModel && debuggerModel.selectedFilePath === debuggerModel.activeFilePath
                    && debuggerModel.activeLine > 0)
                centreLine(debuggerModel.activeLine)
        })
    }

    function toggleBreakpoint(lineNumber) {
        const sourcePosition = sourceTree.contentY
        const codePosition = codeView.contentY
        if (debuggerModel.toggleBreakpoint(debuggerModel.selectedFilePath, lineNumber))
            restoreEditorPositions(sourcePosition, codePosition)
    }

    function updateLine(lineNumber, text) {
        const sourcePosition = sourceTree.contentY
        const codePosition = codeView.contentY
        if (!debuggerModel.updateLine(lineNumber, text))
            return false
        restoreEditorPositions(sourcePosition, codePosition)
        return true
    }

    function insertLineAfter(lineNumber) {
        if (debuggerModel.running || debuggerModel.stepping || debuggerModel.compiling)
            return -1
        commitActiveEdit()
        const sourcePosition = sourceTree.contentY
        const codePosition = codeView.contentY
        const inserted = debuggerModel.insertLineAfter(lineNumber)
        if (inserted < 1)
            return -1
        restoreEditorPositions(sourcePosition, codePosition)
        Qt.callLater(function() {
            codeView.positionViewAtIndex(inserted - 1, ListView.Contain)
            Qt.callLater(function() {
                const item = codeView.itemAtIndex(inserted - 1)
                if (item)
                    item.beginEdit()
            })
        })
        return inserted
    }

    function deleteLine(lineNumber) {
        if (debuggerModel.running || debuggerModel.stepping || debuggerModel.compiling)
            return false
        cancelActiveEdit()
        const sourcePosition = sourceTree.contentY
        const codePosition = codeView.contentY
        if (!debuggerModel.deleteLine(lineNumber))
            return false
        restoreEditorPositions(sourcePosition, codePosition)
        return true
    }

    Binding {
        target: root.debuggerModel
        property: "darkMode"
        value: AppTheme.dark
        when: root.debuggerModel !== null
    }

    Connections {
        target: root.debuggerModel
        function onExecutionChanged() { root.revealExecutingLine() }
        function onLinesChanged() { root.revealExecutingLine() }
        function onSourceLocationRequested(line) { Qt.callLater(function() { root.centreLine(line) }) }
    }

    onWaitingForPauseChanged: {
        if (!waitingForPause)
            revealExecutingLine()
    }
    onVisibleChanged: {
        if (!visible)
            commitActiveEdit()
    }

    Rectangle {
        anchors.fill: parent
        z: -1
        color: AppTheme.panel
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1

                Label {
                    Layout.fillWidth: true
                    text: qsTr("Reference source")
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: AppTheme.text
                }

                Label {
                    objectName: "simulationDebuggerExecutionState"
                    Layout.fillWidth: true
                    text: !root.debuggerModel ? "" : root.debuggerModel.preparing ? qsTr("preparing native source")
                        : root.debuggerModel.running ? qsTr("native execution running")
                        : root.debuggerModel.stepping ? qsTr("native execution stepping")
                        : root.debuggerModel.compiling ? qsTr("compiling edited C++")
                        : qsTr("native execution paused")
                    font.family: "monospace"
                    font.pixelSize: 10
                    color: AppTheme.textMuted
                    elide: Text.ElideRight
                }
            }

            ThemedButton {
                objectName: "restartLiveSimulationButton"
                text: qsTr("Restart")
                enabled: root.viewer.loaded && !root.viewer.loading && root.debuggerModel.available
                onClicked: {
                    root.commitActiveEdit()
                    root.viewer.startSimulationDebugger()
                }
                ToolTip.visible: hovered
                ToolTip.delay: 0
                ToolTip.text: qsTr("Restart the reference engine from tick zero")
            }

            ThemedButton {
                objectName: "resetLiveEditsButton"
                text: qsTr("Reset")
                enabled: root.debuggerModel.hasEdits || root.hasDraftEdit
                onClicked: {
                    root.cancelActiveEdit()
                    root.debuggerModel.resetEdits()
                }
                ToolTip.visible: hovered
                ToolTip.delay: 0
                ToolTip.text: qsTr("Restore all in-memory source edits")
            }

            ThemedToolButton {
                objectName: "toggleCodeEditorExpansionButton"
                text: root.expanded ? "\u2715" : "\u26f6"
                font.pixelSize: root.expanded ? 15 : 18
                Accessible.name: root.expanded ? qsTr("Restore code panel") : qsTr("Expand code panel")
                onClicked: root.expansionRequested(!root.expanded)
                ToolTip.visible: hovered
                ToolTip.delay: 0
                ToolTip.text: Accessible.name
            }
        }

        Rectangle {
            objectName: "referenceLoadingWarning"
            Layout.fillWidth: true
            Layout.preferredHeight: warningText.implicitHeight + 24
            visible: root.debuggerModel.loadingReplay
            color: AppTheme.errorSoft
            border.width: 2
            border.color: AppTheme.error
            radius: 4

            Label {
                id: warningText
                objectName: "referenceLoadingWarningText"
                anchors.fill: parent
                anchors.margins: 12
                text: root.debuggerModel.statusText
                color: AppTheme.error
                font.pixelSize: 19
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
            }
        }

        Label {
            objectName: "simulationDebuggerStatusText"
            Layout.fillWidth: true
            visible: !root.debuggerModel.loadingReplay
            text: root.debuggerModel.statusText
            font.pixelSize: 11
            wrapMode: Text.WordWrap
            color: root.debuggerModel.editError !== "" ? AppTheme.error : AppTheme.textMuted
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            ThemedButton {
                objectName: "debuggerSubstepForwardButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: qsTr("Substep Forward")
                enabled: root.debuggerModel.canStepSource
                onClicked: {
                    root.commitActiveEdit()
                    root.debuggerModel.stepSubstep()
                }
                ToolTip.visible: hovered
                ToolTip.delay: 0
                ToolTip.text: qsTr("Advance one native execution substep")
            }

            ThemedButton {
                objectName: "debuggerSourceLineStepButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: qsTr("Source Line Step")
                enabled: root.debuggerModel.canStepSource
                onClicked: {
                    root.commitActiveEdit()
                    root.debuggerModel.stepSourceLine()
                }
                ToolTip.visible: hovered
                ToolTip.delay: 0
                ToolTip.text: qsTr("Execute through the current source line")
            }

            ThemedButton {
                objectName: "debuggerTickStepButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: qsTr("Tick Step")
                enabled: root.debuggerModel.canStepTick
                onClicked: {
                    root.commitActiveEdit()
                    root.debuggerModel.stepTick()
                }
                ToolTip.visible: hovered
                ToolTip.delay: 0
                ToolTip.text: qsTr("Advance exactly one physics tick")
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: root.expanded ? 104 : 118
            color: AppTheme.surface
            border.width: 1
            border.color: AppTheme.border
            radius: 6
            clip: true

            ListView {
                id: sourceTree
                objectName: "simulationSourceTree"
                anchors.fill: parent
                anchors.margins: 3
                anchors.rightMargin: 3 + (treeScrollBar.visible ? treeScrollBar.width + 3 : 0)
                model: RecordListModel {
                    roles: ({ path: "", name: "", depth: 0, directory: false, expanded: false, modified: false,
                              breakpoint: false, selected: false })
                    records: root.debuggerModel.fileEntries
                }
                clip: true
                flickableDirection: Flickable.VerticalFlick
                interactive: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                    id: treeScrollBar
                    objectName: "simulationSourceTreeScrollBar"
                    parent: sourceTree.parent
                    anchors.top: sourceTree.top
                    anchors.bottom: sourceTree.bottom
                    anchors.right: parent.right
                    anchors.rightMargin: 3
                    policy: ScrollBar.AsNeeded
                    interactive: true
                    visible: sourceTree.contentHeight > sourceTree.height
                }

                delegate: ThemedItemDelegate {
                    id: sourceRow
                    required property string path
                    required property string name
                    required property int depth
                    required property bool directory
                    required property bool expanded
                    required property bool modified
                    required property bool breakpoint
                    required property bool selected
                    width: sourceTree.width
                    height: 25
                    leftPadding: 7 + 13 * depth
                    rightPadding: 6
                    highlighted: false
                    readonly property color markColour: breakpoint ? AppTheme.codeBreakpoint
                        : modified ? AppTheme.success : AppTheme.textMuted

                    background: Rectangle {
                        radius: 3
                        color: sourceRow.selected ? AppTheme.selection : "transparent"
                    }

                    contentItem: Row {
                        spacing: 5

                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: sourceRow.directory ? (sourceRow.expanded ? "v" : ">") : "{}"
                            font.family: "monospace"
                            font.pixelSize: 10
                            color: sourceRow.markColour
                        }

                        Label {
                            objectName: "simulationSourceName"
                            anchors.verticalCenter: parent.verticalCenter
                            width: sourceRow.availableWidth - x
                            text: root.sourceName(sourceRow)
                            textFormat: sourceRow.modified && sourceRow.breakpoint
                                ? Text.StyledText : Text.PlainText
                            color: sourceRow.breakpoint ? AppTheme.codeBreakpoint
                                : sourceRow.modified ? AppTheme.success : AppTheme.text
                            font.weight: sourceRow.modified || sourceRow.breakpoint
                                ? Font.DemiBold : Font.Normal
                            font.family: sourceRow.directory ? "sans-serif" : "monospace"
                            font.pixelSize: 11
                            elide: Text.ElideMiddle
                        }
                    }

                    onClicked: {
                        root.commitActiveEdit()
                        if (sourceRow.directory)
                            root.debuggerModel.toggleFolder(sourceRow.path)
                        else
                            root.debuggerModel.selectFile(sourceRow.path)
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Label {
                Layout.fillWidth: true
                text: root.debuggerModel.selectedFilePath
                font.family: "monospace"
                font.pixelSize: 10
                color: AppTheme.textMuted
                elide: Text.ElideMiddle
            }

            Label {
                objectName: "simulationDebuggerTick"
                visible: root.debuggerModel.active
                text: qsTr("tick %1").arg(root.debuggerModel.executionTick)
                font.family: "monospace"
                font.pixelSize: 10
                color: AppTheme.info
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: root.expanded ? 150 : 250
            color: AppTheme.codeSurface
            border.width: 1
            border.color: AppTheme.border
            radius: 6
            clip: true

            ListView {
                id: codeView
                objectName: "simulationCodeViewer"
                anchors.fill: parent
                anchors.margins: 1
                model: RecordListModel {
                    roles: ({ number: 0, text: "", original: "", highlighted: "", active: false, breakpoint: false,
                              modified: false, editable: false, inlineValue: "" })
                    records: root.debuggerModel.lines
                    // The old lines go before the new ones are measured.
                    onRowsAboutToBeRemoved: codeView.widestLine = 0
                }
                boundsBehavior: Flickable.StopAtBounds
                flickableDirection: Flickable.AutoFlickDirection
                contentWidth: Math.max(width, widestLine)
                property real widestLine: 0
                ScrollBar.vertical: ScrollBar {}
                ScrollBar.horizontal: ScrollBar {}

                delegate: SimulationDebuggerLine {
                    panel: root
                    onWidthChanged: codeView.widestLine = Math.max(codeView.widestLine, width)
                }
            }

            Rectangle {
                objectName: "debuggerWaitingForPauseOverlay"
                visible: root.waitingForPause
                anchors.top: parent.top
                anchors.topMargin: 8
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(Math.max(0, parent.width - 16), waitingText.implicitWidth + 18)
                height: 26
                z: 2
                color: AppTheme.overlay
                border.width: 1
                border.color: AppTheme.overlayBorder
                radius: 4
                opacity: 0.92

                Label {
                    id: waitingText
                    objectName: "debuggerWaitingForPauseText"
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    text: qsTr("Waiting for pause")
                    color: AppTheme.textMuted
                    font.pixelSize: 10
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
            }
        }

        Label {
            objectName: "simulationDebuggerEditError"
            Layout.fillWidth: true
            visible: root.debuggerModel.editError !== ""
            text: root.debuggerModel.editError
            font.pixelSize: 10
            color: AppTheme.error
            wrapMode: Text.WordWrap
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            Label {
                Layout.fillWidth: true
                text: qsTr("Debug output")
                font.weight: Font.DemiBold
                font.pixelSize: 11
                color: AppTheme.textMuted
            }

            ThemedButton {
                objectName: "clearSimulationDebugOutputButton"
                text: qsTr("Clear")
                enabled: root.debuggerModel.debugOutput.length > 0
                onClicked: root.debuggerModel.clearDebugOutput()
                ToolTip.visible: hovered
                ToolTip.delay: 0
                ToolTip.text: qsTr("Clear printed debug output")
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: root.expanded ? 100 : 132
            color: AppTheme.surface
            border.width: 1
            border.color: AppTheme.border
            radius: 6
            clip: true

            ListView {
                id: outputList
                objectName: "simulationDebugOutput"
                anchors.fill: parent
                anchors.margins: 3
                model: RecordListModel {
                    roles: ({ location: "", context: "", tick: "", message: "" })
                    records: root.debuggerModel.debugOutput
                }
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                Label {
                    objectName: "simulationDebugOutputEmptyState"
                    anchors.centerIn: parent
                    visible: root.debuggerModel.debugOutput.length === 0
                    text: qsTr("No printed output for this run.")
                    color: AppTheme.textFaint
                    font.pixelSize: 10
                }

                delegate: ThemedItemDelegate {
                    id: outputRow
                    required property string location
                    required property string context
                    required property string tick
                    required property string message
                    required property int index
                    width: outputList.width
                    height: Math.max(42, outputContent.implicitHeight + 8)
                    leftPadding: 6
                    rightPadding: 6
                    topPadding: 4
                    bottomPadding: 4
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Open printed source location")

                    contentItem: Column {
                        id: outputContent
                        spacing: 2

                        Row {
                            width: parent.width
                            spacing: 6

                            Label {
                                width: parent.width - contextLabel.width - 6
                                text: outputRow.location
                                color: AppTheme.info
                                font.family: "monospace"
                                font.pixelSize: 9
                                font.underline: true
                                elide: Text.ElideMiddle
                            }

                            Label {
                                id: contextLabel
                                text: qsTr("%1 · tick %2").arg(outputRow.context).arg(outputRow.tick)
                                color: AppTheme.textFaint
                                font.family: "monospace"
                                font.pixelSize: 9
                            }
                        }

                        Label {
                            width: parent.width
                            text: outputRow.message
                            color: AppTheme.text
                            font.family: "monospace"
                            font.pixelSize: 10
                            wrapMode: Text.WrapAnywhere
                        }
                    }

                    onClicked: {
                        root.commitActiveEdit()
                        root.debuggerModel.openDebugOutput(index)
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import Quenwick.Viewer
import ".." as ThemeControls
import "DialogFile.js" as DialogFile

// The layer in which the user draws over the 3D viewer. All drawing state
// lives in the whiteboard model; this shows it and turns mouse input into
// the model's calls, in board coordinates (fractions of the board area).
// The host supplies the camera: `captureViewpoint` returns the viewpoint
// record of a new board, `restoreViewpoint` moves the camera to a board's,
// and `exportBackgroundImage` renders a board with the scene behind it.
Item {
    id: overlay

    required property QtObject model
    property bool available: false
    readonly property real boardTop: 52
    readonly property real toolbarRight: toolbar.x + toolbar.width
    readonly property real toolbarBottom: toolbar.y + toolbar.height
    property int editingIndex: -2
    property real pendingTextX: 0
    property real pendingTextY: 0
    property bool drawingListOpen: false
    property real toolbarMaximumWidth: width - 28
    property bool imageExportInProgress: false
    property int pendingImageBoardIndex: -1
    property string pendingImageMode: ""
    readonly property color toolbarControlText: ThemeControls.AppTheme.dark ? ThemeControls.AppTheme.viewerOverlayText
                                                                            : ThemeControls.AppTheme.text
    property var captureViewpoint: function() { return ({}) }
    property var restoreViewpoint: function(board) {}
    property var exportBackgroundImage: function(index, fileUrl) { return false }

    function beginTextEntry(index, value, normalizedX, normalizedY) {
        editingIndex = index
        pendingTextX = normalizedX
        pendingTextY = normalizedY
        textEditor.text = value
        textEditor.visible = true
        textEditor.x = Math.max(8, Math.min(boardArea.width - textEditor.width - 8, normalizedX * boardArea.width))
        textEditor.y = Math.max(8, Math.min(boardArea.height - 42 - 8, normalizedY * boardArea.height))
        // After the press that opened it, or the press would take the focus back.
        Qt.callLater(() => {
            if (textEditor.visible) {
                textEditor.forceActiveFocus()
                textEditor.selectAll()
            }
        })
    }

    function commitTextEntry() {
        if (!textEditor.visible)
            return
        const value = textEditor.text.trim()
        if (value !== "") {
            if (editingIndex >= 0)
                model.setText(editingIndex, value)
            else
                model.addText(pendingTextX, pendingTextY, value)
        }
        cancelTextEntry()
    }

    function cancelTextEntry() {
        textEditor.visible = false
        editingIndex = -2
        boardArea.forceActiveFocus()
    }

    function place() {
        const index = model.captureCurrentBoard("Drawing %1".arg(model.boardCount + 1), captureViewpoint())
        if (index >= 0)
            drawingListOpen = true
    }

    function focusBoard(index) {
        if (!model.selectBoard(index))
            return
        const board = model.boards[index]
        if (board)
            restoreViewpoint(board)
    }

    function chooseImageExport(index, mode) {
        if (imageExportInProgress || index < 0 || index >= model.boardCount)
            return
        pendingImageBoardIndex = index
        pendingImageMode = mode
        imageExportDialog.open()
    }

    function acceptImageExport(fileUrl) {
        const index = pendingImageBoardIndex
        const mode = pendingImageMode
        pendingImageBoardIndex = -1
        pendingImageMode = ""
        if (mode === "background") {
            if (!exportBackgroundImage(index, fileUrl))
                model.finishBoardImageExport(false, true)
        } else {
            model.exportBoardContentImage(index, fileUrl)
        }
    }

    function rejectImageExport() {
        pendingImageBoardIndex = -1
        pendingImageMode = ""
    }

    onAvailableChanged: {
        if (!available && model && model.active)
            model.active = false
    }

    Connections {
        target: overlay.model
        function onActiveChanged() {
            if (!overlay.model.active) {
                overlay.cancelTextEntry()
                colorPopup.close()
            }
        }
    }

    Item {
        id: boardArea

        objectName: "whiteboardBoardArea"
        anchors.fill: parent
        anchors.topMargin: overlay.boardTop
        clip: true

        function boardPoint(px, py) {
            return Qt.point(px / Math.max(1, width), py / Math.max(1, height))
        }

        Repeater {
            objectName: "whiteboardDrawingRepeater"
            model: overlay.model ? overlay.model.items : []

            Item {
                id: drawingItem

                required property var modelData

                objectName: "whiteboardDrawingItem"
                x: modelData.x * boardArea.width
                y: modelData.y * boardArea.height
                width: Math.max(2, modelData.width * boardArea.width)
                height: Math.max(2, modelData.height * boardArea.height)
                z: modelData.selected ? 2 : 1

                WhiteboardCanvasItem {
                    objectName: "whiteboardCanvasItem"
                    anchors.fill: parent
                    drawing: drawingItem.modelData
                }

                Rectangle {
                    objectName: "whiteboardSelectionFrame"
                    anchors.fill: parent
                    anchors.margins: -3
                    color: "transparent"
                    border.width: 1
                    border.color: ThemeControls.AppTheme.focus
                    visible: overlay.model.active && drawingItem.modelData.selected === true
                             && overlay.model.tool !== "eraser"
                }
            }
        }

        MouseArea {
            id: drawingInput

            property real lastX: 0
            property real lastY: 0
            readonly property real eraserRadius: overlay.model ? overlay.model.size / Math.max(1, Math.min(width, height)) : 0

            objectName: "whiteboardDrawingInput"
            anchors.fill: parent
            z: 5
            enabled: overlay.model ? overlay.model.active : false
            acceptedButtons: Qt.LeftButton
            hoverEnabled: true
            cursorShape: !overlay.model ? Qt.ArrowCursor
                         : overlay.model.tool === "eraser" ? Qt.CrossCursor
                         : overlay.model.tool === "select" ? Qt.SizeAllCursor : Qt.ArrowCursor

            onPressed: mouse => {
                lastX = mouse.x
                lastY = mouse.y
                const whiteboard = overlay.model
                const point = boardArea.boardPoint(mouse.x, mouse.y)
                if (whiteboard.tool === "text") {
                    overlay.beginTextEntry(-1, "", point.x, point.y)
                } else if (whiteboard.tool === "select" || whiteboard.tool === "eraser") {
                    const index = whiteboard.itemAt(point.x, point.y)
                    if (index >= 0) {
                        whiteboard.selectItem(index)
                        if (whiteboard.tool === "eraser")
                            whiteboard.eraseSelected(point.x, point.y, eraserRadius)
                    } else {
                        whiteboard.clearSelection()
                    }
                } else {
                    whiteboard.beginItem(point.x, point.y)
                }
            }
            onPositionChanged: mouse => {
                if (!pressed)
                    return
                const whiteboard = overlay.model
                const point = boardArea.boardPoint(mouse.x, mouse.y)
                if (whiteboard.drawing) {
                    whiteboard.updateItem(point.x, point.y)
                } else if (whiteboard.selectedIndex >= 0 && whiteboard.tool === "select") {
                    whiteboard.moveSelected((mouse.x - lastX) / Math.max(1, width), (mouse.y - lastY) / Math.max(1, height))
                } else if (whiteboard.selectedIndex >= 0 && whiteboard.tool === "eraser") {
                    whiteboard.eraseSelected(point.x, point.y, eraserRadius)
                }
                lastX = mouse.x
                lastY = mouse.y
            }
            onReleased: {
                if (overlay.model.drawing)
                    overlay.model.finishItem()
            }
            onCanceled: overlay.model.cancelItem()
            onDoubleClicked: mouse => {
                const whiteboard = overlay.model
                if (whiteboard.tool !== "select")
                    return
                const point = boardArea.boardPoint(mouse.x, mouse.y)
                const index = whiteboard.itemAt(point.x, point.y)
                const record = index >= 0 ? whiteboard.items[index] : null
                if (record && record.type === "text")
                    overlay.beginTextEntry(index, record.text, record.x, record.y)
            }
        }

        Rectangle {
            id: resizeHandle

            readonly property var selected: overlay.model ? overlay.model.selectedItem : ({})

            objectName: "whiteboardResizeHandle"
            z: 7
            width: 13
            height: 13
            radius: 2
            x: selected.x !== undefined ? (selected.x + selected.width) * boardArea.width - 6.5 : 0
            y: selected.y !== undefined ? (selected.y + selected.height) * boardArea.height - 6.5 : 0
            color: ThemeControls.AppTheme.focus
            border.width: 1
            border.color: ThemeControls.AppTheme.text
            visible: overlay.model ? overlay.model.active && overlay.model.selectedIndex >= 0
                                     && overlay.model.tool === "select" : false

            MouseArea {
                property real lastX: 0
                property real lastY: 0

                anchors.fill: parent
                acceptedButtons: Qt.LeftButton
                cursorShape: Qt.SizeFDiagCursor
                onPressed: mouse => {
                    const point = mapToItem(boardArea, mouse.x, mouse.y)
                    lastX = point.x
                    lastY = point.y
                }
                onPositionChanged: mouse => {
                    if (!pressed)
                        return
                    const point = mapToItem(boardArea, mouse.x, mouse.y)
                    overlay.model.resizeSelected((point.x - lastX) / Math.max(1, boardArea.width),
                                                 (point.y - lastY) / Math.max(1, boardArea.height))
                    lastX = point.x
                    lastY = point.y
                }
            }
        }

        TextField {
            id: textEditor

            objectName: "whiteboardTextEditor"
            z: 12
            visible: false
            width: Math.min(300, boardArea.width - 16)
            height: 42
            placeholderText: "Annotation text"
            color: ThemeControls.AppTheme.viewerOverlayText
            selectByMouse: true
            maximumLength: 500
            background: Rectangle {
                radius: 4
                color: ThemeControls.AppTheme.viewerOverlayStrong
                border.width: 1
                border.color: textEditor.activeFocus ? ThemeControls.AppTheme.focus
                                                     : ThemeControls.AppTheme.viewerOverlayBorder
            }
            onAccepted: overlay.commitTextEntry()
            onEditingFinished: overlay.commitTextEntry()
            Keys.onEscapePressed: overlay.cancelTextEntry()
        }
    }

    WhiteboardToolbar {
        id: toolbar

        overlay: overlay
        x: 14
        y: overlay.boardTop + 10
        z: 20
        onColorRequested: colorPopup.open()
        onPlaceRequested: overlay.place()
    }

    WhiteboardDrawingList {
        id: drawingList

        overlay: overlay
        z: 25
        onImportRequested: importDialog.open()
        onExportRequested: exportDialog.open()
        onImageMenuRequested: (index, currentMap, button) => {
            imageExportMenu.boardIndex = index
            imageExportMenu.currentMap = currentMap
            imageExportMenu.popup(button, 0, button.height)
        }
    }

    WhiteboardColorPopup {
        id: colorPopup

        whiteboard: overlay.model
        z: 30
        x: Math.min(overlay.width - 212 - 12, toolbar.x + 8)
        y: overlay.toolbarBottom + 6
    }

    Menu {
        id: imageExportMenu

        property int boardIndex: -1
        property bool currentMap: false

        objectName: "whiteboardImageExportMenu"

        ThemeControls.ThemedMenuItem {
            objectName: "whiteboardExportBackgroundMenuItem"
            text: "Image with full background"
            enabled: imageExportMenu.currentMap && !overlay.imageExportInProgress
            onTriggered: overlay.chooseImageExport(imageExportMenu.boardIndex, "background")
        }

        ThemeControls.ThemedMenuItem {
            objectName: "whiteboardExportTransparentMenuItem"
            text: "Transparent drawing only"
            enabled: !overlay.imageExportInProgress
            onTriggered: overlay.chooseImageExport(imageExportMenu.boardIndex, "transparent")
        }
    }

    FileDialog {
        id: importDialog

        objectName: "whiteboardImportDialog"
        title: "Import whiteboard set"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Quenwick whiteboards (*.json)"]
        onAccepted: overlay.model.importBoardSet(DialogFile.chosenFile(selectedFile, currentFolder))
    }

    FileDialog {
        id: exportDialog

        objectName: "whiteboardExportDialog"
        title: "Export named whiteboard set"
        fileMode: FileDialog.SaveFile
        acceptLabel: "Save"
        defaultSuffix: "json"
        nameFilters: ["Quenwick whiteboards (*.json)"]
        onAccepted: overlay.model.exportBoardSet(DialogFile.chosenFile(selectedFile, currentFolder))
    }

    FileDialog {
        id: imageExportDialog

        objectName: "whiteboardImageExportDialog"
        title: overlay.pendingImageMode === "background" ? "Export drawing with full background" : "Export transparent drawing"
        fileMode: FileDialog.SaveFile
        acceptLabel: "Save"
        defaultSuffix: "png"
        nameFilters: ["PNG images (*.png)"]
        onAccepted: overlay.acceptImageExport(DialogFile.chosenFile(selectedFile, currentFolder))
        onRejected: overlay.rejectImageExport()
    }
}

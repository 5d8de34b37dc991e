import QtQuick

// The whiteboard model's members that the overlay reads and calls. Calls are
// recorded; results follow the properties below, and the few state changes
// the overlay depends on (drawing, selection, active) are kept.
QtObject {
    id: model

    property bool active: false
    property string tool: "select"
    property color color: "#f8faf9"
    property real size: 4
    property bool drawing: false
    property var items: []
    readonly property int count: items.length
    property int selectedIndex: -1
    readonly property var selectedItem: selectedIndex >= 0 && selectedIndex < items.length
        ? Object.assign({}, items[selectedIndex], { selected: true }) : ({})
    property var boards: []
    readonly property var visibleBoards: boards.filter(board => board.visible && board.isCurrentMap)
    readonly property int boardCount: boards.length
    property int selectedBoardIndex: -1
    property string mapKey: "key"
    property string mapName: "Map"
    property string operationMessage: ""

    // What the model answers.
    property int hitIndex: -1
    property int captureResult: 0
    property bool selectBoardResult: true

    property var calls: []

    function record(name, args) {
        calls = calls.concat([{ name: name, args: Array.prototype.slice.call(args) }])
    }

    function callNames() {
        return calls.map(call => call.name)
    }

    function lastCall(name) {
        const found = calls.filter(call => call.name === name)
        return found.length > 0 ? found[found.length - 1] : null
    }

    function item(type, x, y, width, height, extra) {
        return Object.assign({ id: "item-" + x + "-" + y, type: type, x: x, y: y, width: width, height: height,
                               color: "#ff785a", strokeWidth: 4, fontSize: 0.041, text: "", points: [],
                               erasures: [], selected: false }, extra || {})
    }

    function board(name, isCurrentMap, extra) {
        return Object.assign({ id: "board-" + name, name: name, mapKey: isCurrentMap ? "key" : "other",
                               mapName: isCurrentMap ? "Map" : "Other map", visible: true,
                               isCurrentMap: isCurrentMap, boardIndex: boards.length, selected: false,
                               projectionVersion: 1, items: [] }, extra || {})
    }

    function beginItem(x, y) { record("beginItem", arguments); drawing = true; return true }
    function updateItem(x, y) { record("updateItem", arguments); return true }
    function finishItem() { record("finishItem", arguments); drawing = false; return true }
    function cancelItem() { record("cancelItem", arguments); drawing = false }
    function addText(x, y, text) { record("addText", arguments); return items.length }
    function setText(index, text) { record("setText", arguments); return true }
    function itemAt(x, y) { record("itemAt", arguments); return hitIndex }
    function selectItem(index) { record("selectItem", arguments); selectedIndex = index; return true }
    function clearSelection() { record("clearSelection", arguments); selectedIndex = -1 }
    function moveSelected(deltaX, deltaY) { record("moveSelected", arguments); return true }
    function resizeSelected(deltaWidth, deltaHeight) { record("resizeSelected", arguments); return true }
    function eraseSelected(x, y, radius) { record("eraseSelected", arguments); return true }
    function removeSelected() { record("removeSelected", arguments); return true }
    function captureCurrentBoard(name, capture) { record("captureCurrentBoard", arguments); return captureResult }
    function pickUpBoard(index) { record("pickUpBoard", arguments); return true }
    function selectBoard(index) { record("selectBoard", arguments); return selectBoardResult }
    function setBoardVisible(index, visible) { record("setBoardVisible", arguments); return false }
    function removeBoard(index) { record("removeBoard", arguments); return true }
    function exportBoardSet(fileUrl) { record("exportBoardSet", arguments); return true }
    function importBoardSet(fileUrl) { record("importBoardSet", arguments); return true }
    function exportBoardContentImage(index, fileUrl) { record("exportBoardContentImage", arguments); return true }
    function finishBoardImageExport(success, fullBackground) { record("finishBoardImageExport", arguments) }
    property bool saveResult: true
    function imageExportPath(fileUrl) {
        const text = String(fileUrl)
        return text.startsWith("file:///") ? text.substring(7) : ""
    }
    function saveBoardBackgroundImage(imageValue, fileUrl) { record("saveBoardBackgroundImage", arguments); return saveResult }
}

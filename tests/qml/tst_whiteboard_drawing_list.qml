import QtQuick
import QtTest
import Quenwick
import "mocks"
import "TestSupport.js" as TestSupport

// The whiteboard's drawing list, its image-export menu and the export flow,
// against a recorded model; a screenshot of the open list.
Item {
    id: scene
    width: 800
    height: 552

    Component {
        id: mockModel
        MockWhiteboardModel {}
    }
    Component {
        id: overlayComponent
        WhiteboardOverlay {
            width: scene.width
            height: scene.height
            drawingListOpen: true
        }
    }

    QuenwickTestCase {
        name: "WhiteboardDrawingList"

        function makeOverlay(model, properties) {
            return createTemporaryObject(overlayComponent, scene, Object.assign({ model: model, available: true },
                                                                              properties || {}))
        }

        function child(item, name) {
            const found = TestSupport.named(item, name)
            verify(found, name)
            return found
        }

        function rows(overlay) {
            const list = child(overlay, "whiteboardBoardListView")
            return TestSupport.descendants(list.contentItem, item => item.mapName !== undefined && item.height === 64)
        }

        function twoMaps(model) {
            const current = model.board("Apex", true)
            model.boards = [current]
            const other = model.board("Elsewhere", false)
            model.boards = [current, other]
        }

        function cleanup() {
            AppTheme.dark = false
        }

        function test_emptyList() {
            const model = mockModel.createObject(scene)
            const overlay = makeOverlay(model)
            verify(child(overlay, "whiteboardDrawingList").visible)
            verify(!child(overlay, "whiteboardBoardListView").visible)
            verify(!child(overlay, "whiteboardExportButton").enabled)
            verify(child(overlay, "whiteboardImportButton").enabled)
            mouseClick(child(overlay, "whiteboardCloseListButton"))
            verify(!overlay.drawingListOpen)
        }

        function test_rowsOfTheLoadedMapAndOfAnother() {
            const model = mockModel.createObject(scene, { operationMessage: "Drawing removed." })
            twoMaps(model)
            const overlay = makeOverlay(model)
            waitForRendering(overlay)
            const found = rows(overlay)
            compare(found.length, 2)
            const labels = TestSupport.descendants(child(overlay, "whiteboardBoardListView").contentItem,
                                                   item => item.objectName === "whiteboardBoardMapName")
            compare(labels[0].text, "Map \u00b7 Current")
            compare(labels[1].text, "Other map")
            const toggles = TestSupport.descendants(found[1], item => item.objectName === "whiteboardBoardVisibilityToggle")
            verify(!toggles[0].enabled)
            verify(TestSupport.descendants(found[0], item => item.objectName === "whiteboardBoardVisibilityToggle")[0].enabled)
            verify(child(overlay, "whiteboardExportButton").enabled)
            verify(TestSupport.descendants(child(overlay, "whiteboardDrawingList"), item => item.text === "Drawing removed.").length === 1)

            // Delete works for a board of another map too.
            mouseClick(TestSupport.descendants(found[1], item => item.objectName === "whiteboardRemoveBoardButton")[0])
            compare(model.lastCall("removeBoard").args, [1])
        }

        function test_visibilityFollowsTheRecord() {
            const model = mockModel.createObject(scene)
            twoMaps(model)
            const overlay = makeOverlay(model)
            waitForRendering(overlay)
            const toggle = TestSupport.descendants(rows(overlay)[0], item => item.objectName === "whiteboardBoardVisibilityToggle")[0]
            verify(toggle.checked)
            mouseClick(toggle)
            compare(model.lastCall("setBoardVisible").args, [0, false])
            // The mock refuses: the box shows the record again.
            verify(toggle.checked)
        }

        function test_rowFocusRestoresTheView() {
            const model = mockModel.createObject(scene)
            twoMaps(model)
            let restored = null
            const overlay = makeOverlay(model, { restoreViewpoint: board => { restored = board } })
            waitForRendering(overlay)
            mouseClick(rows(overlay)[0], 60, 32)
            compare(model.lastCall("selectBoard").args, [0])
            compare(restored.name, "Apex")
            restored = null
            model.selectBoardResult = false
            overlay.focusBoard(0)
            compare(restored, null)
        }

        function test_imageMenuAndExports() {
            const model = mockModel.createObject(scene)
            twoMaps(model)
            const exports = []
            let started = false
            const overlay = makeOverlay(model, {
                exportBackgroundImage: (index, fileUrl) => { exports.push([index, String(fileUrl)]); return started }
            })
            waitForRendering(overlay)
            const imageButton = TestSupport.descendants(rows(overlay)[1], item => item.objectName === "whiteboardBoardImageExportButton")[0]
            mouseClick(imageButton)
            const menu = findChild(overlay, "whiteboardImageExportMenu")
            tryVerify(() => menu.opened)
            compare(menu.boardIndex, 1)
            verify(!menu.currentMap)
            verify(!findChild(menu, "whiteboardExportBackgroundMenuItem").enabled)
            verify(findChild(menu, "whiteboardExportTransparentMenuItem").enabled)
            menu.close()

            const dialog = findChild(overlay, "whiteboardImageExportDialog")
            overlay.chooseImageExport(0, "background")
            compare(dialog.title, "Export drawing with full background")
            compare(overlay.pendingImageBoardIndex, 0)
            // Closing the dialog rejects the choice.
            dialog.close()
            compare(overlay.pendingImageBoardIndex, -1)
            overlay.chooseImageExport(1, "transparent")
            compare(dialog.title, "Export transparent drawing")
            overlay.acceptImageExport("file:///tmp/drawing.png")
            compare(model.lastCall("exportBoardContentImage").args[0], 1)
            compare(overlay.pendingImageMode, "")

            overlay.chooseImageExport(0, "background")
            overlay.acceptImageExport("file:///tmp/view.png")
            compare(exports, [[0, "file:///tmp/view.png"]])
            compare(model.lastCall("finishBoardImageExport").args, [false, true])

            model.calls = []
            started = true
            overlay.chooseImageExport(0, "background")
            overlay.acceptImageExport("file:///tmp/view.png")
            dialog.close()
            compare(model.callNames(), [])

            overlay.imageExportInProgress = true
            verify(!imageButton.enabled)
            overlay.chooseImageExport(0, "transparent")
            compare(overlay.pendingImageBoardIndex, -1)
            overlay.chooseImageExport(5, "transparent")
            compare(overlay.pendingImageBoardIndex, -1)
        }

        function test_listHeightStaysInsideTheOverlay() {
            const model = mockModel.createObject(scene)
            const overlay = makeOverlay(model)
            const list = child(overlay, "whiteboardDrawingList")
            overlay.height = 700
            compare(list.height, 450)
            overlay.height = 300
            compare(list.y + list.height, 300 - 12)
            overlay.height = 100
            compare(list.height, 0)
        }

        function test_screenshot() {
            for (const dark of [false, true]) {
                AppTheme.dark = dark
                const backdrop = createTemporaryObject(backdropComponent, scene)
                const model = mockModel.createObject(scene, { operationMessage: "Drawing placed in the 3D view." })
                const first = model.board("Braking point", true, { selected: true })
                model.boards = [first]
                const second = model.board("Late apex", true, { visible: false })
                model.boards = [first, second]
                const third = model.board("Old line on a map with a long name", false,
                                          { mapName: "A map whose name is far too long for the row" })
                model.boards = [first, second, third]
                model.selectedBoardIndex = 0
                const overlay = makeOverlay(model)
                waitForRendering(overlay)
                const image = grabImage(scene)
                if (typeof screenshotDirectory === "string" && screenshotDirectory !== "")
                    image.save(screenshotDirectory + "/whiteboard_drawing_list_" + (dark ? "dark" : "light") + ".png")
                // The selected row is highlighted.
                const row = rows(overlay)[0]
                const point = row.mapToItem(scene, 4, 4)
                verify(Qt.colorEqual(image.pixel(point.x, point.y), AppTheme.selection), String(image.pixel(point.x, point.y)))
            }
        }
    }

    Component {
        id: backdropComponent
        Rectangle {
            anchors.fill: parent
            color: AppTheme.dark ? "#2c3038" : "#9fb4c4"
        }
    }
}

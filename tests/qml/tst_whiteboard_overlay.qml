import QtQuick
import QtTest
import Quenwick
import QuenwickTest.Whiteboard
import "mocks"
import "TestSupport.js" as TestSupport
import "qrc:/qt-project.org/imports/Quenwick/whiteboard/DialogFile.js" as DialogFile

// The whiteboard overlay: its toolbar, the mouse input it turns into model
// calls (against a recorded model), drawing with the real model, the text
// editor and the colour popup; screenshots of what a user sees.
Item {
    id: scene
    width: 800
    height: 552

    Component {
        id: mockModel
        MockWhiteboardModel {}
    }
    Component {
        id: realModel
        WhiteboardModel {}
    }
    Component {
        id: overlayComponent
        WhiteboardOverlay {
            width: scene.width
            height: scene.height
        }
    }

    QuenwickTestCase {
        name: "WhiteboardOverlay"

        // The board area is 800 x 500 below the 52-pixel band.
        readonly property real boardWidth: 800
        readonly property real boardHeight: 500

        function makeOverlay(model, properties) {
            return createTemporaryObject(overlayComponent, scene, Object.assign({ model: model, available: true },
                                                                              properties || {}))
        }

        function child(item, name) {
            const found = TestSupport.named(item, name)
            verify(found, name)
            return found
        }

        function boardArea(overlay) {
            return child(overlay, "whiteboardBoardArea")
        }

        function fuzzy(actual, expected, label) {
            verify(Math.abs(actual - expected) < 1e-6, label + ": " + actual + " != " + expected)
        }

        function cleanup() {
            AppTheme.dark = false
        }

        // The dialogs that write a file say so on their button.
        function test_theSaveDialogsSaySave() {
            const overlay = makeOverlay(createTemporaryObject(mockModel, scene))
            for (const name of ["whiteboardExportDialog", "whiteboardImageExportDialog"]) {
                let dialog = null
                for (let index = 0; index < overlay.resources.length; ++index) {
                    if (overlay.resources[index].objectName === name)
                        dialog = overlay.resources[index]
                }
                verify(dialog !== null, name)
                compare(dialog.acceptLabel, "Save", name)
            }
        }

        function test_aWholePathTypedAsTheNameIsTheFile_data() {
            return [
                { tag: "a name", selected: "/home/me/set.json", folder: "file:///home/me",
                  chosen: "/home/me/set.json" },
                { tag: "a path typed whole", selected: "/home/me//tmp/set.json", folder: "file:///home/me",
                  chosen: "file:///tmp/set.json" },
                { tag: "a URL from a native dialog", selected: "file:///tmp/set.json", folder: "file:///home/me",
                  chosen: "file:///tmp/set.json" },
                { tag: "a folder with a slash at its end", selected: "file:///home/me//srv/set.json",
                  folder: "file:///home/me/", chosen: "file:///srv/set.json" },
                { tag: "a drive path typed whole", selected: "/C:/Users/me/C:/boards/set.json",
                  folder: "file:///C:/Users/me", chosen: "file:///C:/boards/set.json" },
                { tag: "a name below the folder", selected: "/home/me/boards/set.json", folder: "file:///home/me",
                  chosen: "/home/me/boards/set.json" }
            ]
        }

        function test_aWholePathTypedAsTheNameIsTheFile(data) {
            compare(String(DialogFile.chosenFile(data.selected, data.folder)), data.chosen)
        }

        function test_inactiveToolbarShowsOnlyTheSwitchAndTheList() {
            const model = mockModel.createObject(scene)
            model.items = [model.item("rectangle", 0.1, 0.1, 0.2, 0.2, { selected: true })]
            model.selectedIndex = 0
            const overlay = makeOverlay(model)
            const toolbar = child(overlay, "whiteboardToolbar")
            compare(toolbar.height, 46)
            verify(child(overlay, "whiteboardModeToggle").visible)
            verify(child(overlay, "whiteboardInactiveListButton").visible)
            verify(!child(overlay, "whiteboardToolButton_pen").visible)
            verify(!child(overlay, "whiteboardSecondaryToolbarRow").visible)
            verify(!child(overlay, "whiteboardDrawingInput").enabled)
            verify(child(overlay, "whiteboardDrawingItem").visible)
            verify(!child(overlay, "whiteboardSelectionFrame").visible)
            verify(!child(overlay, "whiteboardResizeHandle").visible)
            mouseClick(child(overlay, "whiteboardInactiveListButton"))
            verify(overlay.drawingListOpen)
        }

        function test_modeToggleNeedsAMap() {
            const model = mockModel.createObject(scene)
            const overlay = makeOverlay(model, { available: false })
            const toggle = child(overlay, "whiteboardModeToggle")
            verify(!toggle.enabled)
            overlay.available = true
            mouseClick(toggle)
            verify(model.active)
            verify(toggle.checked)
            verify(child(overlay, "whiteboardToolButton_pen").visible)
            verify(child(overlay, "whiteboardSecondaryToolbarRow").visible)
            verify(child(overlay, "whiteboardDrawingInput").enabled)
        }

        function test_unloadingTheMapEndsDrawing() {
            const model = mockModel.createObject(scene, { active: true, tool: "text" })
            const overlay = makeOverlay(model)
            mousePress(boardArea(overlay), 100, 100)
            mouseRelease(boardArea(overlay), 100, 100)
            const editor = child(overlay, "whiteboardTextEditor")
            verify(editor.visible)
            editor.text = "kept out"
            const popup = findChild(overlay, "whiteboardColorPopup")
            popup.open()
            overlay.available = false
            verify(!model.active)
            verify(!editor.visible)
            compare(overlay.editingIndex, -2)
            verify(!popup.visible)
            verify(model.callNames().indexOf("addText") < 0)
        }

        function test_toolButtonsFollowTheModel() {
            const model = mockModel.createObject(scene, { active: true })
            const overlay = makeOverlay(model)
            const pen = child(overlay, "whiteboardToolButton_pen")
            mouseClick(pen)
            compare(model.tool, "pen")
            verify(pen.checked)
            mouseClick(pen)
            compare(model.tool, "pen")
            verify(pen.checked)
            verify(!child(overlay, "whiteboardToolButton_select").checked)
        }

        function test_drawingToolsSendBoardCoordinates() {
            const model = mockModel.createObject(scene, { active: true, tool: "line" })
            const overlay = makeOverlay(model)
            const area = boardArea(overlay)
            mousePress(area, 200, 100)
            mouseMove(area, 400, 250)
            mouseRelease(area, 400, 250)
            compare(model.callNames(), ["beginItem", "updateItem", "finishItem"])
            fuzzy(model.calls[0].args[0], 0.25, "begin x")
            fuzzy(model.calls[0].args[1], 0.2, "begin y")
            fuzzy(model.calls[1].args[0], 0.5, "update x")
            fuzzy(model.calls[1].args[1], 0.5, "update y")
        }

        function test_hoverIsIgnored() {
            const model = mockModel.createObject(scene, { active: true, tool: "pen" })
            const overlay = makeOverlay(model)
            mouseMove(boardArea(overlay), 300, 300)
            compare(model.calls.length, 0)
        }

        function test_selectPressAndDragMoves() {
            const model = mockModel.createObject(scene, { active: true, tool: "select", hitIndex: 0 })
            model.items = [model.item("rectangle", 0.1, 0.1, 0.4, 0.4)]
            const overlay = makeOverlay(model)
            const area = boardArea(overlay)
            mousePress(area, 100, 100)
            mouseMove(area, 180, 150)
            mouseRelease(area, 180, 150)
            compare(model.callNames(), ["itemAt", "selectItem", "moveSelected"])
            fuzzy(model.lastCall("moveSelected").args[0], 0.1, "move x")
            fuzzy(model.lastCall("moveSelected").args[1], 0.1, "move y")

            model.calls = []
            model.hitIndex = -1
            mousePress(area, 700, 450)
            mouseMove(area, 720, 460)
            mouseRelease(area, 720, 460)
            compare(model.callNames(), ["itemAt", "clearSelection"])
        }

        function test_eraserErasesOnTheSelectedItem() {
            const model = mockModel.createObject(scene, { active: true, tool: "eraser", hitIndex: 0, size: 10 })
            model.items = [model.item("rectangle", 0.1, 0.1, 0.4, 0.4, { selected: true })]
            const overlay = makeOverlay(model)
            const area = boardArea(overlay)
            mousePress(area, 100, 100)
            mouseMove(area, 150, 120)
            mouseRelease(area, 150, 120)
            compare(model.callNames(), ["itemAt", "selectItem", "eraseSelected", "eraseSelected"])
            fuzzy(model.lastCall("eraseSelected").args[2], 10 / 500, "radius")
            fuzzy(model.lastCall("eraseSelected").args[0], 150 / 800, "erase x")
            // The frame is hidden while erasing; the cursor is a cross.
            verify(!child(overlay, "whiteboardSelectionFrame").visible)
            compare(child(overlay, "whiteboardDrawingInput").cursorShape, Qt.CrossCursor)
        }

        function test_resizeHandleResizesTheSelection() {
            const model = mockModel.createObject(scene, { active: true, tool: "select" })
            model.items = [model.item("rectangle", 0.1, 0.2, 0.4, 0.4, { selected: true })]
            model.selectedIndex = 0
            const overlay = makeOverlay(model)
            const handle = child(overlay, "whiteboardResizeHandle")
            verify(handle.visible)
            fuzzy(handle.x, 0.5 * 800 - 6.5, "handle x")
            fuzzy(handle.y, 0.6 * 500 - 6.5, "handle y")
            mousePress(handle, 6, 6)
            mouseMove(handle, 46, 31)
            mouseRelease(handle, 46, 31)
            compare(model.callNames(), ["resizeSelected"])
            fuzzy(model.calls[0].args[0], 40 / 800, "resize width")
            fuzzy(model.calls[0].args[1], 25 / 500, "resize height")
        }

        function test_textEntryAddsAndEdits() {
            const model = mockModel.createObject(scene, { active: true, tool: "text" })
            const overlay = makeOverlay(model)
            const area = boardArea(overlay)
            const editor = child(overlay, "whiteboardTextEditor")
            mouseClick(area, 790, 495)
            verify(editor.visible)
            compare(editor.x, 800 - editor.width - 8)
            compare(editor.y, 500 - 42 - 8)
            tryVerify(() => editor.activeFocus)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            keyClick(Qt.Key_Return)
            verify(!editor.visible)
            compare(model.callNames(), ["addText"])
            compare(model.calls[0].args[2], "ab")
            fuzzy(model.calls[0].args[0], 790 / 800, "text x")

            model.calls = []
            mouseClick(area, 100, 100)
            tryVerify(() => editor.activeFocus)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            mouseClick(area, 100, 100)
            tryVerify(() => editor.activeFocus)
            keyClick(Qt.Key_C)
            keyClick(Qt.Key_Escape)
            verify(!editor.visible)
            compare(model.calls.length, 0)

            // A double-click with the selection tool edits a text item in place.
            model.tool = "select"
            model.hitIndex = 0
            model.items = [model.item("text", 0.25, 0.5, 0.28, 0.071, { text: "Brake" })]
            mouseDoubleClickSequence(area, 250, 260)
            verify(editor.visible)
            compare(editor.text, "Brake")
            compare(overlay.editingIndex, 0)
            compare(editor.x, 200)
            compare(editor.y, 250)
            tryVerify(() => editor.selectedText === "Brake")
            keyClick(Qt.Key_X)
            // Losing the focus writes the entry.
            child(overlay, "whiteboardModeToggle").forceActiveFocus()
            verify(!editor.visible)
            compare(model.lastCall("setText").args, [0, "x"])
        }

        function test_placeOpensTheListOnSuccess() {
            const model = mockModel.createObject(scene, { active: true, captureResult: -1 })
            model.items = [model.item("rectangle", 0.1, 0.1, 0.2, 0.2)]
            model.boards = [model.board("First", true)]
            const capture = { projection: "perspective-vertical", fieldOfView: 55 }
            const overlay = makeOverlay(model, { captureViewpoint: () => capture })
            const place = child(overlay, "whiteboardPlaceButton")
            verify(place.enabled)
            mouseClick(place)
            compare(model.lastCall("captureCurrentBoard").args[0], "Drawing 2")
            compare(model.lastCall("captureCurrentBoard").args[1].fieldOfView, 55)
            verify(!overlay.drawingListOpen)
            model.captureResult = 1
            mouseClick(place)
            verify(overlay.drawingListOpen)
            model.mapName = ""
            verify(!place.enabled)
            model.items = []
            verify(!child(overlay, "whiteboardPickUpButton").enabled)
            model.selectedBoardIndex = 0
            verify(child(overlay, "whiteboardPickUpButton").enabled)
            mouseClick(child(overlay, "whiteboardPickUpButton"))
            compare(model.lastCall("pickUpBoard").args, [0])
            verify(!child(overlay, "whiteboardDeleteButton").enabled)
        }

        function test_colourPopupSetsTheColour() {
            const model = mockModel.createObject(scene, { active: true })
            const overlay = makeOverlay(model)
            mouseClick(child(overlay, "whiteboardColorButton"))
            const popup = findChild(overlay, "whiteboardColorPopup")
            tryVerify(() => popup.opened)
            const swatches = TestSupport.descendants(popup.contentItem, item => item.objectName === "whiteboardColorSwatch")
            compare(swatches.length, 6)
            verify(swatches[0].current)
            mouseClick(swatches[3])
            compare(String(model.color), "#ff785a")
            tryVerify(() => !popup.visible)
            popup.open()
            tryVerify(() => popup.opened)
            const field = TestSupport.named(popup.contentItem, "whiteboardCustomColor")
            compare(field.text, "#ff785a")
            verify(swatches[3].current)
            field.forceActiveFocus()
            field.text = "#7CA9FF"
            keyClick(Qt.Key_Return)
            compare(String(model.color), "#7ca9ff")
            tryVerify(() => !popup.visible)
            verify(swatches[5].current)
            compare(field.text, "#7ca9ff")
        }

        function test_sizeControls() {
            const model = mockModel.createObject(scene, { active: true })
            const overlay = makeOverlay(model)
            const field = child(overlay, "whiteboardSizeSliderValueField")
            const slider = child(overlay, "whiteboardSizeSlider")
            compare(slider.value, 4)
            field.forceActiveFocus()
            field.text = "30"
            keyClick(Qt.Key_Return)
            compare(model.size, 30)
            compare(slider.value, 24)
            field.forceActiveFocus()
            field.text = "0"
            keyClick(Qt.Key_Return)
            compare(model.size, 30)
        }

        function test_invalidCustomColourKeepsTheColour() {
            const model = createTemporaryObject(realModel, scene)
            model.active = true
            const overlay = makeOverlay(model)
            const popup = findChild(overlay, "whiteboardColorPopup")
            popup.open()
            tryVerify(() => popup.opened)
            const field = TestSupport.named(popup.contentItem, "whiteboardCustomColor")
            field.forceActiveFocus()
            field.text = "not a colour"
            keyClick(Qt.Key_Return)
            compare(String(model.color), "#f8faf9")
            compare(field.text, "#f8faf9")
            field.text = "#80FF785A"
            popup.open()
            tryVerify(() => popup.opened)
            field.forceActiveFocus()
            field.text = "#80FF785A"
            keyClick(Qt.Key_Return)
            compare(model.color.a.toFixed(2), "0.50")
        }

        function test_narrowToolbarWraps() {
            const model = mockModel.createObject(scene, { active: true })
            const overlay = makeOverlay(model, { toolbarMaximumWidth: 240 })
            const primary = child(overlay, "whiteboardPrimaryToolbarRow")
            compare(child(overlay, "whiteboardToolbar").width, 240)
            compare(primary.height, 72)
            compare(child(overlay, "whiteboardToolButton_rectangle").parent.y, 38)
            compare(child(overlay, "whiteboardSecondaryToolbarRow").height, 72)
            overlay.toolbarMaximumWidth = 2000
            compare(primary.height, 34)
        }

        function test_drawsWithTheRealModel() {
            const model = createTemporaryObject(realModel, scene)
            const overlay = makeOverlay(model)
            mouseClick(child(overlay, "whiteboardModeToggle"))
            verify(model.active)
            // The rows lay out the shown tools on the next frame.
            waitForRendering(overlay)
            mouseClick(child(overlay, "whiteboardToolButton_rectangle"))
            compare(model.tool, "rectangle")
            const area = boardArea(overlay)
            mousePress(area, 80, 60)
            mouseMove(area, 200, 120)
            mouseMove(area, 320, 220)
            mouseRelease(area, 320, 220)
            compare(model.count, 1)
            fuzzy(model.items[0].x, 0.1, "rectangle x")
            fuzzy(model.items[0].height, 160 / 500, "rectangle height")
            const drawn = child(overlay, "whiteboardDrawingItem")
            fuzzy(drawn.x, 80, "delegate x")
            fuzzy(drawn.width, 240, "delegate width")
            verify(child(overlay, "whiteboardSelectionFrame").visible)
            mouseClick(child(overlay, "whiteboardDeleteButton"))
            compare(model.count, 0)
        }

        function drawScene(model, overlay) {
            const area = boardArea(overlay)
            mouseClick(child(overlay, "whiteboardModeToggle"))
            model.color = "#ff785a"
            model.tool = "pen"
            mousePress(area, 120, 300)
            for (let step = 1; step <= 24; ++step)
                mouseMove(area, 120 + step * 12, 300 - Math.sin(step / 4) * 90)
            mouseRelease(area, 408, 300 - Math.sin(6) * 90)
            model.color = "#42d3c6"
            model.tool = "ellipse"
            mousePress(area, 470, 120)
            mouseMove(area, 640, 260)
            mouseRelease(area, 640, 260)
            model.color = "#dce75c"
            model.tool = "line"
            mousePress(area, 470, 380)
            mouseMove(area, 700, 300)
            mouseRelease(area, 700, 300)
            model.color = "#f8faf9"
            model.addText(0.08, 0.72, "Brake before the kink")
            model.tool = "select"
        }

        function test_screenshots() {
            for (const dark of [false, true]) {
                AppTheme.dark = dark
                const backdrop = createTemporaryObject(backdropComponent, scene)
                const model = createTemporaryObject(realModel, scene)
                const overlay = makeOverlay(model)
                drawScene(model, overlay)
                compare(model.count, 4)
                waitForRendering(overlay)
                const image = grabImage(scene)
                if (typeof screenshotDirectory === "string" && screenshotDirectory !== "")
                    image.save(screenshotDirectory + "/whiteboard_overlay_" + (dark ? "dark" : "light") + ".png")
                // The ellipse's left edge is painted in its teal, the middle shows the backdrop.
                const edge = image.pixel(472, 52 + 190)
                verify(edge.g > 0.7 && edge.r < 0.45, "ellipse edge " + edge)
                const middle = image.pixel(555, 52 + 190)
                verify(Math.abs(middle.g - middle.r) < 0.2, "ellipse middle " + middle)
            }
        }
    }

    Component {
        id: backdropComponent
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: AppTheme.dark ? "#3b4650" : "#9fb4c4" }
                GradientStop { position: 1; color: AppTheme.dark ? "#1f2a22" : "#6f8a6a" }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Quenwick
import "mocks"
import "TestSupport.js" as TestSupport

Item {
    id: stage
    width: 520
    height: 1100

    MockSearchController { id: mockController }
    MockRaceViewer { id: raceViewer }
    MockSceneViewport { id: sceneViewport }

    Component {
        id: evaluationSelector
        AlgorithmSelector {
            width: 480
            options: mockController.evaluationTargetOptions
            selectedId: mockController.evaluationTargetId
            controller: mockController
            viewer: raceViewer
            viewport: sceneViewport
        }
    }

    QuenwickTestCase {
        name: "VolumeEntryPage"

        property var cuboids: mockController.cuboidTargets
        property var volumes: mockController.customVolumeTargets

        function fill(model, count, make) {
            const records = []
            for (let index = 0; index < count; ++index) {
                const record = make(index)
                record.id = "shape-" + index
                records.push(record)
            }
            model.publish(records, 0)
            model.calls = []
        }

        function pageFor(targetId, cuboidCount, volumeCount) {
            mockController.running = false
            mockController.cancelCustomVolumeDrawing()
            mockController.evaluationTargetId = targetId
            raceViewer.loaded = false
            fill(cuboids, cuboidCount === undefined ? 1 : cuboidCount,
                 index => cuboids.cuboid("Cuboid " + (index + 1), Qt.vector3d(index, 2, 3), Qt.vector3d(10, 10, 10)))
            fill(volumes, volumeCount === undefined ? 1 : volumeCount,
                 index => volumes.volume("Custom volume " + (index + 1), "xz", Qt.vector3d(5, 6, index), "5",
                                         [[-5, -5], [5, -5], [0, 5]]))
            mockController.calls = []
            const selector = createTemporaryObject(evaluationSelector, stage)
            waitForRendering(selector)
            return selector.settingsItem
        }

        function control(page, name) {
            return findChild(page, name)
        }

        function commit(field, text) {
            field.forceActiveFocus()
            field.text = text
            keyClick(Qt.Key_Return)
            stage.forceActiveFocus()
        }

        function vectorFields(page, name) {
            return TestSupport.descendants(control(page, name), child => "scrubLabel" in child)
        }

        function pick(combo, index) {
            mouseClick(combo)
            tryCompare(combo.popup, "opened", true)
            tryVerify(() => combo.popup.contentItem.itemAtIndex(index) !== null)
            mouseClick(combo.popup.contentItem.itemAtIndex(index))
            tryCompare(combo.popup, "visible", false)
        }

        function addFromMenu(page, entry) {
            mouseClick(control(page, "addShapeTargetButton"))
            const menu = control(page, "addShapeTargetMenu")
            tryCompare(menu, "opened", true)
            const item = menu.itemAt(entry)
            verify(item.enabled, item.text)
            mouseClick(item)
            tryCompare(menu, "visible", false)
        }

        function footer(page) {
            return TestSupport.descendants(page, child => child.text === "Active cuboid search target"
                                                         || child.text === "Active custom-volume search target")[0]
        }

        function test_remove_needs_a_second_shape() {
            const single = pageFor("volume-entry-time", 1, 3)
            verify(!control(single, "removeShapeTargetButton").enabled)
            const page = pageFor("volume-entry-time", 3, 1)
            cuboids.selectTarget(1)
            mouseClick(control(page, "removeShapeTargetButton"))
            compare(cuboids.callsOf("removeTarget"), [[1]])
            tryCompare(control(page, "shapeTargetSelector"), "displayText", "Cuboid 3")
        }

        function test_choosing_a_volume_switches_the_target() {
            const page = pageFor("volume-entry-time", 2, 3)
            const selector = control(page, "shapeTargetSelector")
            compare(selector.count, 5)
            verify(control(page, "cuboidSection").visible)
            compare(footer(page).text, "Active cuboid search target")
            pick(selector, 4)
            compare(volumes.callsOf("selectTarget"), [[2]])
            compare(mockController.evaluationTargetId, "custom-volume-entry-time")
            verify(!control(page, "cuboidSection").visible)
            verify(control(page, "customVolumePlaneSetting").visible)
            compare(footer(page).text, "Active custom-volume search target")
            wait(0)
            compare(selector.currentIndex, 2 + 2)
            compare(selector.displayText, "Custom volume 3")
        }

        function test_without_a_map_shapes_are_placed_at_the_selection_data() {
            return [
                { tag: "cuboid active", target: "volume-entry-time", entry: 0, call: "cuboid", expected: [0, 2, 3] },
                { tag: "volume active", target: "custom-volume-entry-time", entry: 0, call: "cuboid", expected: [5, 6, 0] },
                { tag: "polygon from a volume", target: "custom-volume-entry-time", entry: 1, call: "volume", expected: ["xz", 5, 6, 0] }
            ]
        }

        function test_without_a_map_shapes_are_placed_at_the_selection(data) {
            const page = pageFor(data.target)
            verify(!control(page, "moveShapeTargetToCarButton").enabled)
            addFromMenu(page, data.entry)
            const calls = (data.call === "cuboid" ? cuboids : volumes).callsOf("addTarget")
            compare(calls, [data.expected])
            compare(mockController.evaluationTargetId, data.call === "cuboid" ? "volume-entry-time" : "custom-volume-entry-time")
        }

        function test_with_a_map_shapes_come_to_the_car() {
            const page = pageFor("volume-entry-time")
            raceViewer.loaded = true
            addFromMenu(page, 0)
            compare(cuboids.callsOf("addTarget"), [[12, 3, -40]])
            mouseClick(control(page, "moveShapeTargetToCarButton"))
            compare(cuboids.callsOf("moveSelectedTo"), [[12, 3, -40]])
            mouseClick(control(page, "moveShapeTargetToCameraButton"))
            compare(cuboids.callsOf("moveSelectedTo")[1], [-8, 20, 15])
        }

        function test_full_lists_data() {
            return [
                { tag: "both full", cuboids: 512, volumes: 256, add: false },
                { tag: "cuboids full", cuboids: 512, volumes: 1, add: true }
            ]
        }

        function test_full_lists(data) {
            const page = pageFor("volume-entry-time", data.cuboids, data.volumes)
            compare(control(page, "addShapeTargetButton").enabled, data.add)
            verify(!control(page, "duplicateShapeTargetButton").enabled)
            if (!data.add)
                return
            mouseClick(control(page, "addShapeTargetButton"))
            const menu = control(page, "addShapeTargetMenu")
            tryCompare(menu, "opened", true)
            verify(!menu.itemAt(0).enabled)
            verify(menu.itemAt(1).enabled)
            menu.close()
        }

        function test_name_field_keeps_the_stored_name() {
            const page = pageFor("volume-entry-time", 2, 1)
            const field = control(page, "shapeTargetNameField")
            compare(field.placeholderText, "Target name")
            commit(field, "   ")
            compare(field.text, "Cuboid 1")
            commit(field, "  Hairpin  ")
            compare(field.text, "Hairpin")
            pick(control(page, "shapeTargetSelector"), 1)
            compare(field.text, "Cuboid 2")
            pick(control(page, "shapeTargetSelector"), 2)
            compare(field.text, "Custom volume 1")
        }

        function test_cuboid_components_go_to_their_setters() {
            const page = pageFor("volume-entry-time", 2, 1)
            cuboids.selectTarget(1)
            const center = vectorFields(page, "cuboidCenterSettings")
            const size = vectorFields(page, "cuboidSizeSettings")
            compare(center.map(field => field.text), ["1", "2", "3"])
            compare(size[0].minimum, 0.001)
            compare(size[0].decimals, 2)
            commit(center[1], "4.25")
            commit(size[2], "0.5")
            compare(cuboids.callsOf("setCenterComponent"), [[1, "y", "4.25"]])
            compare(cuboids.callsOf("setSizeComponent"), [[1, "z", "0.5"]])
        }

        function test_custom_volume_rows_go_to_their_setters() {
            const page = pageFor("custom-volume-entry-time")
            control(page, "customVolumePlaneSetting").selected("yz")
            commit(vectorFields(page, "customVolumeOriginSettings")[0], "7")
            commit(control(page, "customVolumeDepthField"), "2.5")
            compare(volumes.callsOf("setPlane"), [[0, "yz"]])
            compare(volumes.callsOf("setOriginComponent"), [[0, "x", "7"]])
            compare(volumes.callsOf("setDepth"), [[0, "2.5"]])
            compare(control(page, "customVolumeDepthField").text, "2.5")
        }

        function test_vertex_fields_report_on_release_and_refusals_stand() {
            const page = pageFor("custom-volume-entry-time")
            const field = control(page, "customVolumeVertexUField_2")
            compare(field.text, "0")
            verify(!field.liveScrub)
            const area = findChild(field, "scrubArea")
            mousePress(area, 4, 4)
            mouseMove(area, 8, 4, -1, Qt.LeftButton)
            mouseMove(area, 12, 4, -1, Qt.LeftButton)
            compare(volumes.callsOf("setVertex"), [], "nothing while dragging")
            mouseRelease(area, 12, 4)
            compare(volumes.callsOf("setVertex"), [[0, 2, "u", "0.2"]])
            // Moving the third vertex onto the line through the other two is refused.
            commit(control(page, "customVolumeVertexVField_2"), "-5")
            compare(control(page, "customVolumeVertexVField_2").text, "5")
        }

        function test_vertex_removal_data() {
            return [
                { tag: "triangle", points: [[-5, -5], [5, -5], [0, 5]], enabled: false },
                { tag: "quadrilateral", points: [[-5, -5], [5, -5], [5, 5], [-5, 5]], enabled: true }
            ]
        }

        function test_vertex_removal(data) {
            const page = pageFor("custom-volume-entry-time")
            volumes.changedVolume(0, { points: data.points })
            waitForRendering(page)
            const removers = TestSupport.descendants(page, child => child.text === "x" && child.themedControl === true)
                .sort((a, b) => a.mapToItem(page, 0, 0).y - b.mapToItem(page, 0, 0).y)
            compare(removers.length, data.points.length)
            for (const remover of removers)
                compare(remover.enabled, data.enabled)
            if (data.enabled) {
                mouseClick(removers[1])
                compare(volumes.callsOf("removeVertex"), [[0, 1]])
                compare(volumes.selectedTarget.vertexCount, 3)
            }
        }

        function test_drawing_a_polygon() {
            const page = pageFor("custom-volume-entry-time")
            const draw = control(page, "drawCustomVolumeButton")
            verify(!draw.enabled, "no map loaded")
            raceViewer.loaded = true
            compare(draw.text, "Draw polygon")
            mouseClick(draw)
            compare(mockController.callsOf("beginCustomVolumeDrawing").length, 1)
            compare(draw.text, "Finish polygon")
            verify(draw.highlighted)
            verify(control(page, "cancelCustomVolumeDrawingButton").visible)
            const status = control(page, "customVolumeDrawingStatus")
            verify(status.visible)
            for (const name of ["shapeTargetSelector", "addShapeTargetButton", "duplicateShapeTargetButton",
                                "removeShapeTargetButton", "moveShapeTargetToCarButton", "shapeTargetNameField",
                                "customVolumeDepthField"])
                verify(!control(page, name).enabled, name)
            verify(control(page, "focusShapeTargetButton").enabled)

            volumes.addVertexWorld(5, 0, 6)
            volumes.addVertexWorld(7, 0, 6)
            compare(status.text, "2 of 3 minimum vertices")
            compare(String(status.color), String(AppTheme.warning))
            verify(!draw.enabled)
            volumes.addVertexWorld(9, 0, 6)
            compare(status.text, "3 vertices")
            verify(!draw.enabled, "three collinear vertices are no polygon")
            volumes.addVertexWorld(7, 0, 9)
            compare(status.text, "4 vertices")
            compare(String(status.color), String(AppTheme.success))
            verify(draw.enabled)
            mouseClick(draw)
            compare(mockController.callsOf("finishCustomVolumeDrawing").length, 1)
            verify(!status.visible)
            compare(volumes.selectedTarget.vertexCount, 4)
        }

        function test_a_search_ends_the_drawing_and_locks_editing() {
            const page = pageFor("custom-volume-entry-time")
            raceViewer.loaded = true
            mouseClick(control(page, "drawCustomVolumeButton"))
            volumes.addVertexWorld(5, 0, 6)
            mockController.running = true
            verify(!mockController.customVolumeDrawing)
            compare(volumes.selectedTarget.vertexCount, 3, "the previous polygon is back")
            const inputs = TestSupport.descendants(page, child =>
                "scrubLabel" in child || child.themedControl === true || child.objectName === "shapeTargetNameField")
            for (const input of inputs) {
                if (input.visible)
                    compare(input.enabled, input.objectName === "focusShapeTargetButton", input.objectName || input.text)
            }
            mouseClick(control(page, "focusShapeTargetButton"))
            compare(mockController.callsOf("focusSelectedCustomVolume").length, 1)
        }

        function test_focus_follows_the_active_kind() {
            const page = pageFor("volume-entry-time")
            mouseClick(control(page, "focusShapeTargetButton"))
            compare(mockController.callsOf("focusSelectedCuboid").length, 1)
            compare(mockController.callsOf("focusSelectedCustomVolume").length, 0)
        }
    }
}

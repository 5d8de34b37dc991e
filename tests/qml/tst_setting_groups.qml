import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtTest
import Quenwick
import "TestSupport.js" as TestSupport

Item {
    id: stage
    width: 480
    height: 400

    property var writes: []
    function recordWrite(key, value) {
        writes.push([key, value])
    }

    Component {
        id: section
        ConfigurationSection {
            width: 400
            title: "Search"
            Rectangle { objectName: "first"; implicitHeight: 20; Layout.fillWidth: true }
            Rectangle { objectName: "second"; implicitHeight: 30; Layout.fillWidth: true }
        }
    }

    Component {
        id: timeWindow
        TimeWindowSettings {
            width: 400
            updateSetting: stage.recordWrite
        }
    }

    Component {
        id: vector
        Vector3Settings {
            width: 400
            updateSetting: stage.recordWrite
        }
    }

    QuenwickTestCase {
        name: "SettingGroups"

        function init() {
            stage.writes = []
        }

        function commit(field, text) {
            field.forceActiveFocus()
            field.text = text
            keyClick(Qt.Key_Return)
            stage.forceActiveFocus()
        }

        function fieldsOf(group) {
            return TestSupport.descendants(group, child => child.scrubbable === true && "scrubLabel" in child)
        }

        function test_section_stacks_title_description_and_content() {
            const card = createTemporaryObject(section, stage)
            waitForRendering(card)
            const column = card.children[0]
            const title = column.children[0]
            const content = column.children[2]
            compare(card.implicitHeight, title.height + 10 + content.implicitHeight + 28)
            compare(content.implicitHeight, 20 + 8 + 30)
            const first = findChild(card, "first")
            const second = findChild(card, "second")
            compare(first.parent, content)
            compare(second.y - (first.y + first.height), 8)
            verify(first.mapToItem(card, 0, 0).y > title.mapToItem(card, 0, 0).y)

            card.description = "Runs the search."
            waitForRendering(card)
            const description = column.children[1]
            compare(card.implicitHeight, title.height + 10 + description.height + 10 + content.implicitHeight + 28)
            verify(first.mapToItem(card, 0, 0).y > description.mapToItem(card, 0, description.height).y)
        }

        function test_section_colours() {
            const card = createTemporaryObject(section, stage)
            compare(String(card.color), String(AppTheme.panelAlternate))
            compare(String(card.border.color), String(AppTheme.border))
            compare(card.radius, 10)
        }

        function test_time_window_writes_each_edit_under_its_key() {
            const group = createTemporaryObject(timeWindow, stage, { settings: { maxTimeMs: "6000" } })
            const minimum = findChild(group, "minimumTimeField")
            const maximum = findChild(group, "maximumTimeField")
            compare(minimum.text, "")
            compare(maximum.text, "6000")
            commit(minimum, "2500")
            compare(stage.writes, [["minTimeMs", "2500"]])
            commit(maximum, "100")
            compare(stage.writes, [["minTimeMs", "2500"], ["maxTimeMs", "100"]])
            compare(minimum.dragStep, 10)
            compare(minimum.minimum, 0)
            verify(minimum.integer)
        }

        function test_time_window_labels_and_numbers_are_shown_as_text() {
            const group = createTemporaryObject(timeWindow, stage, { settings: { minTimeMs: 250, maxTimeMs: null } })
            compare(findChild(group, "minimumTimeField").text, "250")
            compare(findChild(group, "maximumTimeField").text, "")
            verify(TestSupport.rowLabelled(group, "Minimum time (ms)") !== null)
            verify(TestSupport.rowLabelled(group, "Maximum time (ms)") !== null)
        }

        function test_running_groups_refuse_input_and_follow_new_maps() {
            const group = createTemporaryObject(timeWindow, stage, { running: true, settings: { minTimeMs: "1" } })
            const minimum = findChild(group, "minimumTimeField")
            verify(!minimum.enabled)
            group.settings = { minTimeMs: "2" }
            compare(minimum.text, "2")
            const vectors = createTemporaryObject(vector, stage, { running: true, settings: { x: "1" } })
            for (const field of fieldsOf(vectors))
                verify(!field.enabled)
            vectors.settings = { x: "4" }
            compare(fieldsOf(vectors)[0].text, "4")
        }

        function test_vector_fields_write_under_their_own_keys() {
            const group = createTemporaryObject(vector, stage, {
                xKey: "centerX", yKey: "centerY", zKey: "centerZ",
                settings: { centerX: "1", centerY: "2.5", centerZ: "-3" } })
            const fields = fieldsOf(group)
            compare(fields.map(field => field.scrubLabel), ["X", "Y", "Z"])
            compare(fields.map(field => field.text), ["1", "2.5", "-3"])
            commit(fields[1], "7.25")
            compare(stage.writes, [["centerY", "7.25"]])
            for (const field of fields) {
                compare(field.decimals, 3)
                compare(field.dragStep, 0.1)
                verify(!field.integer)
                compare(field.objectName, "")
            }
        }

        function test_vector_title_takes_no_room_when_empty() {
            const untitled = createTemporaryObject(vector, stage)
            const grid = untitled.children[1]
            verify(!untitled.children[0].visible)
            compare(untitled.implicitHeight, grid.implicitHeight)
            const titled = createTemporaryObject(vector, stage, { title: "Target point" })
            verify(titled.children[0].visible)
            compare(titled.implicitHeight, titled.children[0].implicitHeight + 4 + titled.children[1].implicitHeight)
        }

        function test_a_missing_writer_is_a_script_error_that_writes_nothing() {
            const group = createTemporaryObject(timeWindow, stage, { settings: { minTimeMs: "5" } })
            group.updateSetting = undefined
            ignoreWarning(/TypeError: .* is not a function/)
            commit(findChild(group, "minimumTimeField"), "9")
            compare(findChild(group, "minimumTimeField").text, "5")
        }
    }
}

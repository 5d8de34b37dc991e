import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Quenwick
import "PageForms.js" as PageForms
import "TestSupport.js" as TestSupport

Item {
    id: stage
    width: 520
    height: 1200

    property var writes: []
    function recordWrite(key, value) {
        writes.push([key, value])
    }

    Component { id: randomSteering; RandomSteeringMutationSettings { width: 480 } }
    Component { id: smoothSteering; SmoothSteeringSettings { width: 480 } }
    Component { id: perturbation; ExistingEventPerturbationSettings { width: 480 } }
    Component { id: insertion; InputInsertionSettings { width: 480 } }
    Component { id: deletion; InputDeletionSettings { width: 480 } }

    QuenwickTestCase {
        name: "MutatorPages"

        readonly property var components: ({
            RandomSteeringMutationSettings: randomSteering, SmoothSteeringSettings: smoothSteering,
            ExistingEventPerturbationSettings: perturbation, InputInsertionSettings: insertion,
            InputDeletionSettings: deletion
        })

        function init() {
            stage.writes = []
        }

        function pageOf(name, settings, running) {
            const page = createTemporaryObject(components[name], stage,
                { settings: settings || {}, running: running === true, updateSetting: stage.recordWrite })
            waitForRendering(page)
            return page
        }

        // The rows of a page in the order a user sees them, sections included.
        function rowsOf(page) {
            const found = TestSupport.descendants(page, child =>
                PageForms.kindOf(child) !== "" || (child.font !== undefined && child.font.weight === Font.Medium
                                                    && child.parent === page))
            return found.sort((a, b) => a.mapToItem(page, 0, 0).y - b.mapToItem(page, 0, 0).y)
        }

        function pages_data() {
            return Object.keys(PageForms.pages).map(name => ({ tag: name, name: name, form: PageForms.pages[name] }))
        }

        function test_forms_data() { return pages_data() }

        // Every row of the page, in order, with the settings its form names.
        function test_forms(data) {
            const page = pageOf(data.name)
            compare(page.objectName, data.form.objectName)
            compare(page.spacing, data.form.spacing)
            verify("minimumKey" in page.children[0], "the time window comes first")
            const rows = rowsOf(page)
            compare(rows.map(row => row.label !== undefined ? row.label : row.text), data.form.rows.map(row => row[0]))
            data.form.rows.forEach((spec, index) => {
                const [label, key, kind, settings] = spec
                const row = rows[index]
                if (kind === "section") {
                    compare(row.objectName, "", label)
                    return
                }
                compare(PageForms.kindOf(row), kind === "time" ? "text" : kind, label)
                if (kind === "time") {
                    compare(row.fieldObjectName, settings.objectName, label)
                    return
                }
                for (const property in settings) {
                    if (property === "values")
                        compare(row.options.map(option => option.value), settings.values, label)
                    else if (property === "labels")
                        compare(row.options.map(option => option.label), settings.labels, label)
                    else if (property !== "fallback")
                        compare(row[property], settings[property], label + " " + property)
                }
                if (kind === "text")
                    compare(row.fieldObjectName, "", label)
                if (kind === "slider")
                    compare(row.suffix, "", label)
            })
        }

        function test_every_row_writes_its_own_key_data() { return pages_data() }

        function test_every_row_writes_its_own_key(data) {
            const page = pageOf(data.name)
            for (const [label, key, kind, settings] of data.form.rows) {
                if (kind === "section")
                    continue
                stage.writes = []
                const row = TestSupport.rowLabelled(page, label)
                if (kind === "switch") {
                    mouseClick(row.children[1])
                    compare(stage.writes, [[key, "true"]], label)
                } else if (kind === "combo") {
                    row.selected(settings.values[1])
                    compare(stage.writes, [[key, settings.values[1]]], label)
                } else if (kind === "slider") {
                    row.children[1].forceActiveFocus()
                    keyClick(Qt.Key_Right)
                    compare(stage.writes, [[key, "0.01"]], label)
                } else {
                    const field = TestSupport.descendants(row, child => "scrubLabel" in child)[0]
                    field.forceActiveFocus()
                    field.text = "12x"
                    keyClick(Qt.Key_Return)
                    stage.forceActiveFocus()
                    compare(stage.writes, [[key, "12x"]], label + ": typed text goes on unchecked")
                }
            }
        }

        function test_an_empty_map_shows_defaults_and_writes_nothing_data() { return pages_data() }

        function test_an_empty_map_shows_defaults_and_writes_nothing(data) {
            const page = pageOf(data.name)
            for (const [label, key, kind, settings] of data.form.rows) {
                const row = TestSupport.rowLabelled(page, label)
                if (kind === "text" || kind === "time")
                    compare(TestSupport.descendants(row, child => "scrubLabel" in child)[0].text, "", label)
                else if (kind === "slider")
                    compare(row.children[1].value, 0, label)
                else if (kind === "switch")
                    verify(!row.children[1].checked, label)
                else if (kind === "combo")
                    compare(row.value, settings.fallback, label)
            }
            compare(stage.writes, [])
        }

        function test_stored_values_are_shown() {
            const page = pageOf("ExistingEventPerturbationSettings", {
                seed: "42", steerMode: "absolute", steerAbsoluteMin: "-0.5", toggleAccelerate: "1", toggleBrake: "true" })
            const seed = TestSupport.rowLabelled(page, "Seed")
            compare(TestSupport.descendants(seed, child => "scrubLabel" in child)[0].text, "42")
            compare(TestSupport.rowLabelled(page, "Steering perturbation").children[1].displayText, "Absolute")
            compare(TestSupport.rowLabelled(page, "Steering absolute minimum").children[1].value, -0.5)
            verify(!TestSupport.rowLabelled(page, "Toggle accelerate events").children[1].checked, "only \"true\" is on")
            verify(TestSupport.rowLabelled(page, "Toggle brake events").children[1].checked)
            verify(TestSupport.rowLabelled(page, "Steering delta minimum").children[1].enabled,
                   "the absolute mode hides and disables nothing")
        }

        function test_an_unknown_mode_selects_nothing() {
            const page = pageOf("InputInsertionSettings", { steerMode: "relative" })
            compare(TestSupport.rowLabelled(page, "Steering value mode").children[1].currentIndex, -1)
            compare(stage.writes, [])
        }

        function test_running_disables_every_input_but_no_label_data() { return pages_data() }

        function test_running_disables_every_input_but_no_label(data) {
            const page = pageOf(data.name, {}, true)
            for (const row of rowsOf(page)) {
                if (PageForms.kindOf(row) === "") {
                    verify(row.enabled, "section " + row.text)
                    continue
                }
                verify(row.children[0].enabled, row.label + " label")
                for (let index = 1; index < row.children.length; ++index)
                    verify(!row.children[index].enabled, row.label)
            }
            page.running = false
            for (const row of rowsOf(page)) {
                for (let index = 1; index < row.children.length; ++index)
                    verify(row.children[index].enabled, row.label)
            }
        }

        function test_all_deletion_channels_may_be_off() {
            const page = pageOf("InputDeletionSettings", { steerEnabled: "true" })
            mouseClick(TestSupport.rowLabelled(page, "Delete steering events").children[1])
            compare(stage.writes, [["steerEnabled", "false"]])
        }
    }
}

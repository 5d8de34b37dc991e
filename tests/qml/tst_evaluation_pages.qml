import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtTest
import Quenwick
import "mocks"
import "mocks/Registry.js" as Registry
import "TestSupport.js" as TestSupport

Item {
    id: stage
    width: 520
    height: 900

    MockSearchController { id: mockController }

    Component {
        id: evaluationSelector
        AlgorithmSelector {
            width: 480
            comboObjectName: "evaluationTargetCombo"
            options: mockController.evaluationTargetOptions
            selectedId: mockController.evaluationTargetId
            controller: mockController
            onSelectionRequested: id => mockController.evaluationTargetId = id
        }
    }

    QuenwickTestCase {
        name: "EvaluationPages"

        function pageFor(targetId, settings) {
            mockController.running = false
            mockController.evaluationTargetId = targetId
            mockController.evaluationTargetSettings = Object.assign(
                Registry.copy(Registry.evaluationDefaults[targetId]), settings || {})
            mockController.calls = []
            const selector = createTemporaryObject(evaluationSelector, stage)
            waitForRendering(selector)
            return selector.settingsItem
        }

        function fieldIn(row) {
            return TestSupport.descendants(row, child => "scrubLabel" in child)[0]
        }

        function commit(field, text) {
            field.forceActiveFocus()
            field.text = text
            keyClick(Qt.Key_Return)
            stage.forceActiveFocus()
        }

        function vectorFields(page, title) {
            const group = TestSupport.descendants(page, child => child.title === title)[0]
            return TestSupport.descendants(group, child => "scrubLabel" in child)
        }

        function writes() {
            return mockController.callsOf("setEvaluationTargetSetting")
        }

        function test_each_field_writes_its_key_data() {
            return [
                { tag: "point minimum time", target: "point-target", field: page => findChild(page, "minimumTimeField"), key: "minTimeMs" },
                { tag: "point maximum time", target: "point-target", field: page => findChild(page, "maximumTimeField"), key: "maxTimeMs" },
                { tag: "point x", target: "point-target", field: page => vectorFields(page, "Target point")[0], key: "x" },
                { tag: "point z", target: "point-target", field: page => vectorFields(page, "Target point")[2], key: "z" },
                { tag: "stunt time", target: "stunt-points", field: page => findChild(page, "stuntPointsTimeField"), key: "targetTimeMs" },
                { tag: "velocity minimum time", target: "velocity", field: page => findChild(page, "minimumTimeField"), key: "minTimeMs" },
                { tag: "velocity direction y", target: "velocity", field: page => vectorFields(page, "Direction")[1], key: "directionY" },
                { tag: "velocity alignment exact value", target: "velocity", field: page => findChild(page, "minimumAlignmentSliderValueField"), key: "minAlignmentPercent" }
            ]
        }

        function test_each_field_writes_its_key(data) {
            const page = pageFor(data.target)
            commit(data.field(page), "7")
            compare(writes(), [[data.key, "7"]])
            compare(mockController.evaluationTargetSettings[data.key], "7")
        }

        function test_page_names_and_layout_data() {
            return [
                { tag: "point-target", objectName: "pointTargetEvaluationSettings" },
                { tag: "stunt-points", objectName: "stuntPointsEvaluationSettings" },
                { tag: "velocity", objectName: "velocityEvaluationSettings" },
                { tag: "precise-finish-time", objectName: "preciseFinishTimeEvaluationSettings" }
            ]
        }

        function test_page_names_and_layout(data) {
            const page = pageFor(data.tag)
            compare(page.objectName, data.objectName)
            verify(!("viewer" in page) && !("viewport" in page))
            if (data.tag !== "precise-finish-time")
                compare(page.spacing, 8)
        }

        function test_precise_finish_time_takes_no_room() {
            const page = pageFor("precise-finish-time")
            compare(page.implicitHeight, 0)
            compare(page.children.length, 0)
            compare(page.parent.height, 0)
        }

        function test_velocity_defaults_as_shown() {
            const page = pageFor("velocity")
            compare(findChild(page, "velocityModeCombo").displayText, "Total speed")
            verify(!TestSupport.rowLabelled(page, "Require direction alignment").children[1].checked)
            compare(vectorFields(page, "Direction").map(field => field.text), ["1", "0", "0"])
            const slider = findChild(page, "minimumAlignmentSlider")
            compare(slider.value, -100)
            compare(slider.visualPosition, 0)
            compare(findChild(page, "minimumAlignmentSliderValueField").suffix, "%")
        }

        function test_velocity_mode_and_switch_write_texts() {
            const page = pageFor("velocity")
            TestSupport.rowLabelled(page, "Velocity objective").selected("projected")
            mouseClick(TestSupport.rowLabelled(page, "Require direction alignment").children[1])
            const slider = findChild(page, "minimumAlignmentSlider")
            slider.forceActiveFocus()
            keyClick(Qt.Key_Right)
            compare(writes(), [["mode", "projected"], ["alignmentEnabled", "true"], ["minAlignmentPercent", "-99"]])
            compare(findChild(page, "velocityModeCombo").displayText, "Projected direction")
        }

        function test_velocity_odd_stored_values_data() {
            return [
                { tag: "unknown mode", settings: { mode: "lateral" } },
                { tag: "alignment switch from a digit", settings: { alignmentEnabled: "1" } },
                { tag: "alignment not a number", settings: { minAlignmentPercent: "steep" } }
            ]
        }

        // Shown without a write until the user acts.
        function test_velocity_odd_stored_values(data) {
            const page = pageFor("velocity", data.settings)
            compare(findChild(page, "velocityModeCombo").currentIndex, data.settings.mode ? -1 : 0)
            verify(!TestSupport.rowLabelled(page, "Require direction alignment").children[1].checked)
            compare(findChild(page, "minimumAlignmentSlider").value, -100)
            compare(writes(), [])
        }

        function test_stunt_time_stops_at_zero_but_typing_goes_through() {
            const page = pageFor("stunt-points", { targetTimeMs: "10" })
            const field = findChild(page, "stuntPointsTimeField")
            const area = findChild(field, "scrubArea")
            mousePress(area, 4, 4)
            for (const offset of [-4, -8, -12, -40])
                mouseMove(area, 4 + offset, 4, -1, Qt.LeftButton)
            mouseRelease(area, -36, 4)
            compare(writes(), [["targetTimeMs", "0"]])
            commit(field, "-250")
            compare(writes(), [["targetTimeMs", "0"], ["targetTimeMs", "-250"]])
        }

        function test_running_disables_every_input_data() {
            return [{ tag: "point-target" }, { tag: "stunt-points" }, { tag: "velocity" }]
        }

        function test_running_disables_every_input(data) {
            const page = pageFor(data.tag)
            const inputs = TestSupport.descendants(page, child =>
                "scrubLabel" in child || child.exactValueEditor === true || child.themedControl === true)
            verify(inputs.length > 0)
            mockController.running = true
            for (const input of inputs)
                verify(!input.enabled, input)
            mockController.running = false
            for (const input of inputs)
                verify(input.enabled, input)
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Quenwick

Item {
    id: stage
    width: 400
    height: 200

    Component {
        id: ownedField

        ScrubNumberField {
            id: field
            property var reports: []
            property bool storing: true
            width: 160
            onEdited: value => {
                reports.push(value)
                if (storing)
                    field.value = value
            }
        }
    }

    QuenwickTestCase {
        name: "ScrubNumberField"

        function fieldWith(properties) {
            stage.forceActiveFocus()
            return createTemporaryObject(ownedField, stage, properties)
        }

        function handleOf(field) {
            return findChild(field, "scrubArea")
        }

        // Presses the handle and moves the pointer through the given offsets.
        function drag(field, offsets) {
            const area = handleOf(field)
            const startX = area.width / 2
            const y = area.height / 2
            mousePress(area, startX, y)
            for (const offset of offsets)
                mouseMove(area, startX + offset, y, -1, Qt.LeftButton)
            mouseRelease(area, startX + offsets[offsets.length - 1], y)
        }

        function test_display_form_data() {
            return [
                { tag: "empty stays empty", value: "", shown: "" },
                { tag: "blank stays blank", value: "  ", shown: "  " },
                { tag: "text stays text", value: "abc", shown: "abc" },
                { tag: "whole number rounds half up", value: "2.5", shown: "3" },
                // Rounding reads the double's exact value: 1.005 lies below its
                // half, 0.1005 above it, and -0.125 is a true half.
                { tag: "exact value below the half", value: "1.005", integer: false, decimals: 2, shown: "1" },
                { tag: "exact value above the half", value: "0.1005", integer: false, decimals: 3, shown: "0.101" },
                { tag: "half away from zero", value: "-0.125", integer: false, decimals: 2, shown: "-0.13" },
                { tag: "positive half away from zero", value: "1.25", integer: false, decimals: 1, shown: "1.3" },
                { tag: "shortest text above its exact value", value: "2.675", integer: false, decimals: 2, shown: "2.67" },
                { tag: "trailing zeros dropped", value: "2.500", integer: false, decimals: 3, shown: "2.5" },
                { tag: "negative zero", value: "-0.0004", integer: false, decimals: 3, shown: "0" },
                { tag: "negative decimals count as none", value: "2.4", integer: false, decimals: -2, shown: "2" },
                { tag: "above the maximum", value: "500", maximum: 100, shown: "100" },
                { tag: "below the minimum", value: "-5", minimum: 0, shown: "0" }
            ]
        }

        function test_display_form(data) {
            const properties = { value: data.value }
            for (const key of ["integer", "decimals", "maximum", "minimum"]) {
                if (data[key] !== undefined)
                    properties[key] = data[key]
            }
            compare(fieldWith(properties).text, data.shown)
        }

        function test_drag_steps_from_the_press_point() {
            const field = fieldWith({ value: "10" })
            drag(field, [1, 2, 3, 4, 6, 8])
            compare(field.text, "12")
            compare(field.reports, ["11", "12"])
        }

        function test_left_drag_rounds_halves_up() {
            const field = fieldWith({ value: "10", storing: false })
            drag(field, [-2])
            compare(field.reports, [])
            drag(field, [-3])
            compare(field.reports, ["9"])
        }

        function test_drag_starts_from_an_empty_or_textual_value_at_zero_data() {
            return [{ tag: "empty", value: "" }, { tag: "text", value: "abc" }]
        }

        function test_drag_starts_from_an_empty_or_textual_value_at_zero(data) {
            const field = fieldWith({ value: data.value, storing: false })
            drag(field, [8])
            compare(field.reports, ["2"])
        }

        function test_drag_starts_from_uncommitted_typing() {
            const field = fieldWith({ value: "10", storing: false })
            field.forceActiveFocus()
            field.text = "40"
            drag(field, [8])
            compare(field.reports[field.reports.length - 1], "42")
        }

        // The step scales with the modifiers held at each move.
        function test_modifiers_scale_the_step_data() {
            return [
                { tag: "control", modifiers: Qt.ControlModifier, dragStep: 1, integer: true, expected: "20" },
                { tag: "shift on a fraction", modifiers: Qt.ShiftModifier, dragStep: 0.01, integer: false, expected: "0.002" },
                { tag: "shift on a whole number", modifiers: Qt.ShiftModifier, dragStep: 1, integer: true, expected: "2" },
                { tag: "both", modifiers: Qt.ShiftModifier | Qt.ControlModifier, dragStep: 0.01, integer: false, expected: "0.02" }
            ]
        }

        function test_modifiers_scale_the_step(data) {
            const field = fieldWith({ value: "0", dragStep: data.dragStep, integer: data.integer, decimals: 3, storing: false })
            const area = handleOf(field)
            mousePress(area, 4, 4)
            field.scrubBySteps(2, data.modifiers)
            compare(field.text, data.expected)
            mouseRelease(area, 4, 4)
        }

        function test_scrubbing_stops_at_the_bounds() {
            const field = fieldWith({ value: "98", maximum: 100 })
            drag(field, [4, 8, 12, 16, 40])
            compare(field.text, "100")
            compare(field.reports, ["99", "100"])
        }

        function test_without_live_scrub_one_report_on_release() {
            const field = fieldWith({ value: "10", liveScrub: false })
            drag(field, [4, 8, 12])
            compare(field.reports, ["13"])
            drag(field, [4, -4, 0])
            compare(field.reports, ["13"])
        }

        function test_scrubbing_text_is_not_replaced_by_the_value() {
            const field = fieldWith({ value: "10", liveScrub: false })
            const area = handleOf(field)
            mousePress(area, 4, 4)
            mouseMove(area, 12, 4, -1, Qt.LeftButton)
            verify(field.scrubbing)
            field.value = "50"
            compare(field.text, "12")
            mouseRelease(area, 12, 4)
            compare(field.reports, ["12"])
        }

        function test_typed_text_is_reported_as_typed() {
            const field = fieldWith({ value: "5", storing: false })
            field.forceActiveFocus()
            field.text = " abc "
            keyClick(Qt.Key_Return)
            compare(field.reports, [" abc "])
            stage.forceActiveFocus()
            compare(field.text, "5")
        }

        function test_enter_and_leaving_report_one_entry_once() {
            const field = fieldWith({ value: "5", storing: false })
            field.forceActiveFocus()
            field.text = "8"
            keyClick(Qt.Key_Return)
            stage.forceActiveFocus()
            compare(field.reports, ["8"])
            field.forceActiveFocus()
            field.text = "8"
            stage.forceActiveFocus()
            compare(field.reports, ["8", "8"], "a new entry of the same text is reported again")
        }

        function test_finishing_an_unchanged_edit_reports_nothing() {
            const field = fieldWith({ value: "5" })
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            stage.forceActiveFocus()
            compare(field.reports, [])
        }

        function test_disabled_handle_does_not_react() {
            const field = fieldWith({ value: "10", enabled: false })
            drag(field, [8, 16])
            compare(field.reports, [])
            compare(field.text, "10")
            compare(String(findChild(field, "scrubHandle").color), String(AppTheme.disabledText))
        }

        function test_tooltip_shows_over_the_handle_only_at_rest() {
            const field = fieldWith({ value: "1" })
            const area = handleOf(field)
            mouseMove(area, 4, 4)
            verify(area.ToolTip.visible)
            compare(area.ToolTip.text, "Drag horizontally to adjust")
            mousePress(area, 4, 4)
            verify(!area.ToolTip.visible)
            mouseRelease(area, 4, 4)
        }
    }
}

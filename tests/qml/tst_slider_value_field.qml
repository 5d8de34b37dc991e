import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Quenwick

Item {
    id: stage
    width: 400
    height: 200

    property int escapesSeen: 0
    Keys.onEscapePressed: ++escapesSeen

    // An owner that stores what the field reports, as a settings page does.
    Component {
        id: ownedField

        SliderValueField {
            id: field
            property var reports: []
            property bool storing: true
            onEdited: value => {
                reports.push(value)
                if (storing)
                    field.value = value
            }
        }
    }

    Component {
        id: elsewhere
        Item {
            width: 10
            height: 10
            activeFocusOnTab: true
        }
    }

    QuenwickTestCase {
        name: "SliderValueField"

        function fieldWith(properties) {
            stage.forceActiveFocus()
            return createTemporaryObject(ownedField, stage, properties)
        }

        function typeAndPress(field, text, key) {
            field.forceActiveFocus()
            field.selectAll()
            field.remove(0, field.text.length)
            field.insert(0, text)
            keyClick(key === undefined ? Qt.Key_Return : key)
        }

        function test_typed_text_commits_in_canonical_form_data() {
            return [
                { tag: "spaces around", typed: " 42 ", shown: "42" },
                { tag: "trailing point", typed: "5.", shown: "5" },
                { tag: "leading point", typed: ".5", shown: "0.5" },
                { tag: "plus sign", typed: "+3", shown: "3" },
                { tag: "negative zero", typed: "-0", shown: "0" },
                { tag: "leading zeros", typed: "007", shown: "7" },
                { tag: "trailing zero", typed: "1.50", shown: "1.5" },
                { tag: "many decimals", typed: "0.123456", shown: "0.123456" },
                { tag: "whole number", typed: "12", shown: "12", integer: true }
            ]
        }

        function test_typed_text_commits_in_canonical_form(data) {
            const field = fieldWith({ value: "9", integer: data.integer === true })
            typeAndPress(field, data.typed)
            compare(field.text, data.shown)
            compare(field.reports, [data.shown])
            verify(!field.activeFocus, "a successful Enter gives up the focus")
            verify(!field.validationFailed)
        }

        function test_refused_texts_never_commit_data() {
            return [
                { tag: "lone sign", typed: "-" }, { tag: "lone point", typed: "." },
                { tag: "exponent", typed: "1e3" }, { tag: "decimal comma", typed: "1,5" },
                { tag: "hexadecimal", typed: "0x10" }, { tag: "infinity", typed: "Infinity" },
                { tag: "empty", typed: "" }, { tag: "inner space", typed: "1 2" },
                { tag: "above the bound", typed: "101" }, { tag: "below the bound", typed: "-1" },
                { tag: "fraction in integer mode", typed: "2.0", integer: true },
                { tag: "digits beyond a double", typed: "9".repeat(400), maximumEnabled: false }
            ]
        }

        // A refused Enter keeps the typing, the focus and the error; leaving
        // the field then restores the stored text and reports nothing.
        function test_refused_texts_never_commit(data) {
            const field = fieldWith({ value: "7", integer: data.integer === true,
                                      maximumEnabled: data.maximumEnabled !== false })
            typeAndPress(field, data.typed)
            compare(field.reports, [])
            compare(field.text, data.typed)
            verify(field.activeFocus)
            verify(field.validationFailed)
            verify(!field.inputValid)
            compare(String(field.effectiveBorderColor), String(AppTheme.error))
            compare(field.background.border.width, 2)
            verify(field.ToolTip.visible)
            createTemporaryObject(elsewhere, stage, { x: 300 }).forceActiveFocus()
            compare(field.reports, [])
            compare(field.text, "7")
            verify(!field.validationFailed)
        }

        function test_typing_clears_the_error() {
            const field = fieldWith({ value: "7" })
            typeAndPress(field, "abc")
            verify(field.validationFailed)
            keyClick(Qt.Key_Backspace)
            verify(!field.validationFailed)
        }

        function test_tooltip_names_the_bounds_data() {
            return [
                { tag: "number in range", maximumEnabled: true, integer: false, text: "Enter a number from 0 to 100." },
                { tag: "whole number in range", maximumEnabled: true, integer: true, text: "Enter a whole number from 0 to 100." },
                { tag: "number above a minimum", maximumEnabled: false, integer: false, text: "Enter a number of at least 0." },
                { tag: "whole number above a minimum", maximumEnabled: false, integer: true, text: "Enter a whole number of at least 0." }
            ]
        }

        function test_tooltip_names_the_bounds(data) {
            const field = fieldWith({ maximumEnabled: data.maximumEnabled, integer: data.integer })
            compare(field.ToolTip.text, data.text)
        }

        function test_stored_values_shown_in_bounds_data() {
            return [
                { tag: "empty in 0..100", value: "", from: 0, to: 100, shown: "0", reported: [] },
                { tag: "empty in 1..24", value: "", from: 1, to: 24, shown: "1", reported: ["1"] },
                { tag: "not a number", value: "abc", from: 1, to: 24, shown: "1", reported: ["1"] },
                { tag: "above the maximum", value: "150", from: 0, to: 100, shown: "100", reported: ["100"] },
                { tag: "half up in integer mode", value: "2.5", from: -10, to: 10, integer: true, shown: "3", reported: ["3"] },
                { tag: "negative half in integer mode", value: "-2.5", from: -10, to: 10, integer: true, shown: "-2", reported: ["-2"] },
                { tag: "numerically equal", value: "5.0", from: 0, to: 100, shown: "5", reported: [] },
                { tag: "crossed bounds show the minimum", value: "50", from: 60, to: 40, shown: "60", reported: [] }
            ]
        }

        // Entering and leaving the field commits what it shows.
        function test_stored_values_shown_in_bounds(data) {
            const field = fieldWith({ value: data.value, from: data.from, to: data.to, integer: data.integer === true })
            compare(field.text, data.shown)
            field.forceActiveFocus()
            createTemporaryObject(elsewhere, stage, { x: 300 }).forceActiveFocus()
            compare(field.reports, data.reported)
        }

        // An owner that refuses gets the entry once, not again when the
        // accepted Enter gives up the focus.
        function test_one_report_per_committed_entry() {
            const field = fieldWith({ value: "5", storing: false })
            typeAndPress(field, "42")
            compare(field.reports, ["42"])
            verify(!field.activeFocus)
        }

        function test_without_maximum_only_the_minimum_applies() {
            const field = fieldWith({ value: "5", maximumEnabled: false })
            typeAndPress(field, "1000")
            compare(field.reports, ["1000"])
        }

        function test_escape_restores_and_stays_in_the_field() {
            const field = fieldWith({ value: "5" })
            typeAndPress(field, "abc")
            verify(field.validationFailed)
            keyClick(Qt.Key_Escape)
            compare(field.text, "5")
            verify(!field.validationFailed)
            verify(!field.activeFocus)
            compare(stage.escapesSeen, 0)
            compare(field.reports, [])
        }

        function test_disabling_discards_typing() {
            const field = fieldWith({ value: "5" })
            field.forceActiveFocus()
            field.insert(field.text.length, "9")
            compare(field.text, "59")
            field.enabled = false
            compare(field.text, "5")
            compare(field.reports, [])
        }

        // While the user types the text is theirs; once idle it follows.
        function test_value_changes_wait_for_the_user() {
            const field = fieldWith({ value: "5", storing: false })
            field.forceActiveFocus()
            field.insert(field.text.length, "1")
            field.value = "8"
            compare(field.text, "51")
            stage.forceActiveFocus()
            compare(field.reports, ["51"])
            compare(field.text, "51")
            field.value = "8"
            field.value = "9"
            compare(field.text, "9")
        }

        function test_appearance_follows_the_suffix() {
            const plain = fieldWith({})
            compare(plain.implicitWidth, 70)
            compare(plain.rightPadding, 8)
            const withSuffix = fieldWith({ suffix: "%" })
            compare(withSuffix.implicitWidth, 82)
            const suffixLabel = findChild(withSuffix, "suffixLabel")
            verify(suffixLabel.visible)
            compare(withSuffix.rightPadding, suffixLabel.width + 11)
            compare(withSuffix.exactValueEditor, true)
        }
    }
}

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

    property int outsideIndex: 1
    readonly property var letters: [{ label: "Alpha", value: "a" }, { label: "Beta", value: "b" },
                                    { label: "Gamma", value: "c" }]

    Component {
        id: boundCombo
        StyledComboBox {
            width: 200
            model: stage.letters
            textRole: "label"
            valueRole: "value"
            currentIndex: stage.outsideIndex
        }
    }

    Component {
        id: longCombo
        StyledComboBox {
            width: 200
            model: 20
        }
    }

    // The rows with an owner that stores what they report, unless told to
    // refuse it.
    Component {
        id: comboRow
        SettingCombo {
            id: row
            property var reports: []
            property bool storing: true
            width: 400
            label: "Mode"
            options: stage.letters
            onSelected: value => {
                reports.push(value)
                if (storing)
                    row.value = value
            }
        }
    }

    Component {
        id: sliderRow
        SettingSlider {
            id: row
            property var reports: []
            width: 420
            label: "Amount"
            onEdited: value => {
                reports.push(value)
                row.value = value
            }
        }
    }

    Component {
        id: switchRow
        SettingSwitch {
            id: row
            property var reports: []
            property bool storing: true
            width: 400
            label: "Promote"
            onToggled: checked => {
                reports.push(checked)
                if (storing)
                    row.checked = checked
            }
        }
    }

    Component {
        id: textRow
        SettingTextField {
            property var reports: []
            width: 400
            label: "Seed"
            onEdited: value => reports.push(value)
        }
    }

    QuenwickTestCase {
        name: "SettingRows"

        function comboOf(row) {
            return TestSupport.descendants(row, child => child.slotStyled === true)[0]
        }

        function openAndPick(combo, index) {
            mouseClick(combo)
            tryCompare(combo.popup, "opened", true)
            const list = combo.popup.contentItem
            tryVerify(() => list.itemAtIndex(index) !== null, 1000, "option " + index + " has a row")
            mouseClick(list.itemAtIndex(index))
            tryCompare(combo.popup, "visible", false)
        }

        function test_combo_names_its_parts_data() {
            return [
                { tag: "named", objectName: "modeCombo", content: "modeComboContent", popup: "modeComboPopup", list: "modeComboPopupList" },
                { tag: "unnamed", objectName: "", content: "styledComboContent", popup: "styledComboPopup", list: "styledComboPopupList" }
            ]
        }

        function test_combo_names_its_parts(data) {
            const combo = createTemporaryObject(boundCombo, stage, { objectName: data.objectName })
            compare(combo.contentItem.objectName, data.content)
            compare(combo.popup.objectName, data.popup)
            compare(combo.popup.contentItem.objectName, data.list)
            verify(combo.slotStyled && combo.themedControl)
        }

        function test_closed_combo_holds_no_rows() {
            const combo = createTemporaryObject(boundCombo, stage)
            compare(combo.popup.contentItem.count, 0)
            mouseClick(combo)
            tryCompare(combo.popup, "opened", true)
            compare(combo.popup.contentItem.count, 3)
            compare(String(combo.effectiveBorderColor), String(AppTheme.accent))
            compare(combo.background.border.width, 2)
            combo.popup.close()
            tryCompare(combo.popup.contentItem, "count", 0)
        }

        function test_combo_keeps_its_owners_binding_after_picks() {
            stage.outsideIndex = 1
            const combo = createTemporaryObject(boundCombo, stage)
            openAndPick(combo, 2)
            compare(combo.currentIndex, 2)
            stage.outsideIndex = 0
            compare(combo.currentIndex, 0)
            openAndPick(combo, 1)
            stage.outsideIndex = 2
            compare(combo.currentIndex, 2)
            stage.outsideIndex = 1
        }

        function test_popup_stops_above_the_window_bottom() {
            const combo = createTemporaryObject(longCombo, stage, { y: 300 })
            mouseClick(combo)
            tryCompare(combo.popup, "opened", true)
            const bottom = combo.mapToItem(null, 0, combo.height).y
            const room = stage.height - (bottom - 1) - 8
            compare(combo.popup.implicitHeight, room)
            compare(combo.popup.y, combo.height - 1)
            verify(combo.popup.contentItem.interactive, "the list scrolls")
            combo.popup.close()
        }

        function test_popup_without_room_has_no_height() {
            const combo = createTemporaryObject(longCombo, stage, { y: stage.height - 20 })
            mouseClick(combo)
            tryCompare(combo.popup, "visible", true)
            compare(combo.popup.implicitHeight, 0)
            combo.popup.close()
        }

        function test_setting_combo_shows_the_stored_option() {
            const row = createTemporaryObject(comboRow, stage, { value: "z" })
            const combo = comboOf(row)
            compare(combo.currentIndex, -1)
            compare(combo.displayText, "")
            compare(row.reports, [])
            row.value = "c"
            compare(combo.displayText, "Gamma")
            openAndPick(combo, 1)
            compare(row.reports, ["b"])
            row.value = "a"
            compare(combo.currentIndex, 0)
        }

        function test_setting_combo_returns_to_a_refused_choice() {
            const row = createTemporaryObject(comboRow, stage, { value: "a", storing: false })
            const combo = comboOf(row)
            openAndPick(combo, 2)
            compare(row.reports, ["c"])
            compare(combo.currentIndex, 0)
        }

        function test_setting_combo_compares_by_type() {
            const row = createTemporaryObject(comboRow, stage,
                { options: [{ label: "One", value: 1 }, { label: "Text one", value: "1" }], value: "1" })
            compare(row.valueIndex(), 1)
        }

        function test_slider_row_shows_empty_and_textual_values_data() {
            return [
                { tag: "empty, symmetric range", value: "", from: -1, to: 1, slider: 0, field: "0" },
                { tag: "empty, range above zero", value: "", from: 1, to: 24, slider: 1, field: "1" },
                { tag: "not a number", value: "abc", from: 1, to: 24, slider: 1, field: "1" },
                { tag: "beyond the range", value: "30", from: 1, to: 24, slider: 24, field: "24" }
            ]
        }

        function test_slider_row_shows_empty_and_textual_values(data) {
            const row = createTemporaryObject(sliderRow, stage, { value: data.value, from: data.from, to: data.to })
            compare(row.children[1].value, data.slider)
            compare(row.children[2].text, data.field)
        }

        function test_slider_reports_texts_without_residue() {
            const row = createTemporaryObject(sliderRow, stage,
                { from: -1, to: 1, stepSize: 0.01, decimals: 2, value: "0.34" })
            const slider = row.children[1]
            slider.forceActiveFocus()
            keyClick(Qt.Key_Right)
            compare(row.reports, ["0.35"])
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Left)
            compare(row.reports, ["0.35", "0.34", "0.33"])
        }

        function test_slider_drag_reports_each_snapped_position() {
            const row = createTemporaryObject(sliderRow, stage, { from: 0, to: 10, value: "0" })
            const slider = row.children[1]
            mousePress(slider, slider.leftPadding + 1, slider.height / 2)
            mouseMove(slider, slider.leftPadding + slider.availableWidth * 0.31, slider.height / 2, -1, Qt.LeftButton)
            mouseMove(slider, slider.leftPadding + slider.availableWidth * 0.33, slider.height / 2, -1, Qt.LeftButton)
            mouseRelease(slider, slider.leftPadding + slider.availableWidth * 0.33, slider.height / 2)
            compare(row.reports[row.reports.length - 1], "3")
            compare(row.value, "3")
        }

        // The exact field reports off-grid values, and the snapping slider
        // shows them as stored.
        function test_exact_value_between_steps() {
            const row = createTemporaryObject(sliderRow, stage, { from: 0, to: 24, value: "3" })
            const field = row.children[2]
            field.forceActiveFocus()
            field.selectAll()
            keySequence("1")
            keySequence("2")
            keySequence(".")
            keySequence("5")
            keyClick(Qt.Key_Return)
            compare(row.reports, ["12.5"])
            compare(row.children[1].value, 12.5)
            compare(field.text, "12.5")
        }

        function test_slider_row_names_its_controls_data() {
            return [
                { tag: "no names", properties: {}, slider: "", field: "" },
                { tag: "slider name", properties: { sliderObjectName: "weight" }, slider: "weight", field: "weightValueField" },
                { tag: "field name only", properties: { fieldObjectName: "exact" }, slider: "", field: "exact" }
            ]
        }

        function test_slider_row_names_its_controls(data) {
            const row = createTemporaryObject(sliderRow, stage, data.properties)
            compare(row.children[1].objectName, data.slider)
            compare(row.children[2].objectName, data.field)
        }

        function test_slider_row_field_appearance() {
            const row = createTemporaryObject(sliderRow, stage, { suffix: "%" })
            const field = row.children[2]
            compare(field.Layout.preferredWidth, 82)
            compare(field.suffix, "%")
            compare(field.Accessible.name, "Amount exact value")
            verify(row.boundedSlider)
        }

        function test_switch_row_reports_and_shows_the_stored_state() {
            const row = createTemporaryObject(switchRow, stage)
            const control = row.children[1]
            compare(control.text, "")
            mouseClick(control)
            compare(row.reports, [true])
            verify(control.checked)
            row.storing = false
            mouseClick(control)
            compare(row.reports, [true, false])
            verify(control.checked, "a refused toggle shows the stored state again")
        }

        function test_text_row_passes_its_settings_on() {
            const row = createTemporaryObject(textRow, stage, {
                value: "7", fieldObjectName: "seedField", dragStep: 0.5, liveScrub: false, decimals: 2,
                integer: false, minimum: -3, maximum: 9 })
            const field = findChild(row, "seedField")
            for (const property of ["dragStep", "liveScrub", "decimals", "integer", "minimum", "maximum"])
                compare(field[property], row[property], property)
            compare(field.text, "7")
            compare(field.Layout.preferredWidth, 126)
            field.forceActiveFocus()
            field.text = "x1"
            keyClick(Qt.Key_Return)
            compare(row.reports, ["x1"])
        }

        function test_running_disables_the_controls_but_not_the_labels_data() {
            return [{ tag: "combo", component: comboRow }, { tag: "slider", component: sliderRow },
                    { tag: "switch", component: switchRow }, { tag: "text", component: textRow }]
        }

        function test_running_disables_the_controls_but_not_the_labels(data) {
            const row = createTemporaryObject(data.component, stage, { running: true })
            verify(row.children[0].enabled, "the label")
            for (let index = 1; index < row.children.length; ++index)
                verify(!row.children[index].enabled, "control " + index)
            mouseClick(row.children[1])
            compare(row.reports, [])
        }
    }
}

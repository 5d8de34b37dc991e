import QtQuick
import QtTest
import Quenwick
import "TestSupport.js" as TestSupport

Item {
    id: stage
    width: 480
    height: 240

    Component { id: buttonComponent; ThemedButton { text: "Start" } }
    Component { id: toolButtonComponent; ThemedToolButton { text: "x" } }
    Component { id: checkBoxComponent; ThemedCheckBox { text: "Remember" } }
    Component { id: switchComponent; ThemedSwitch { text: "Dark mode" } }
    Component { id: sliderComponent; ThemedSlider { from: 0; to: 10 } }
    Component { id: delegateComponent; ThemedItemDelegate { text: "Row"; width: 160 } }
    Component { id: menuItemComponent; ThemedMenuItem { text: "Entry" } }
    Component { id: tabComponent; ThemedTabButton { text: "Code"; width: 120 } }

    QuenwickTestCase {
        id: testCase
        name: "ThemedControls"

        readonly property var components: ({
            button: buttonComponent, toolButton: toolButtonComponent, checkBox: checkBoxComponent,
            switch: switchComponent, slider: sliderComponent, delegate: delegateComponent,
            menuItem: menuItemComponent, tab: tabComponent
        })

        function cleanup() {
            AppTheme.dark = false
        }

        // Builds a control in the given state. Hover comes from the pointer;
        // the other states are set directly.
        function controlIn(kind, state) {
            const control = createTemporaryObject(components[kind], stage, { x: 20, y: 20 })
            for (const property of ["checked", "highlighted", "flat", "down", "enabled"]) {
                if (property in state)
                    control[property] = state[property]
            }
            if (state.pressed)
                mousePress(control)
            if (state.hovered)
                mouseMove(control)
            else
                mouseMove(stage, stage.width - 1, stage.height - 1)
            if (state.focus)
                control.forceActiveFocus()
            return control
        }

        function compareColours(control, expected, tag) {
            for (const mode of [false, true]) {
                AppTheme.dark = mode
                for (const property in expected) {
                    compare(String(control[property]), TestSupport.roleColor(AppTheme, expected[property]),
                            tag + ": " + property + (mode ? " (dark)" : " (light)"))
                }
            }
        }

        function test_colour_rules_data() {
            const button = (tag, state, background, border, text) =>
                ({ tag: tag, kind: "button", state: state,
                   expected: { effectiveBackgroundColor: background, effectiveBorderColor: border, effectiveTextColor: text } })
            return [
                button("button at rest", {}, "control", "borderStrong", "text"),
                button("button hovered", { hovered: true }, "controlHover", "borderStrong", "text"),
                button("button pressed", { down: true }, "controlPressed", "borderStrong", "text"),
                button("button focused", { focus: true }, "control", "focus", "text"),
                button("button checked", { checked: true }, "accent", "accentBorder", "textOnAccent"),
                button("button checked hovered", { checked: true, hovered: true }, "accentHover", "accentBorder", "textOnAccent"),
                button("button highlighted pressed", { highlighted: true, down: true }, "accentPressed", "accentBorder", "textOnAccent"),
                button("button disabled checked", { checked: true, enabled: false }, "disabledSurface", "border", "disabledText"),
                { tag: "tool button at rest", kind: "toolButton", state: {},
                  expected: { effectiveBackgroundColor: "transparent", effectiveBorderColor: "transparent", effectiveTextColor: "text" } },
                { tag: "tool button hovered", kind: "toolButton", state: { hovered: true },
                  expected: { effectiveBackgroundColor: "controlHover", effectiveBorderColor: "borderStrong" } },
                { tag: "tool button focused", kind: "toolButton", state: { focus: true },
                  expected: { effectiveBackgroundColor: "transparent", effectiveBorderColor: "focus" } },
                { tag: "tool button disabled", kind: "toolButton", state: { enabled: false },
                  expected: { effectiveBackgroundColor: "disabledSurface", effectiveBorderColor: "border", effectiveTextColor: "disabledText" } },
                { tag: "check box at rest", kind: "checkBox", state: {},
                  expected: { effectiveIndicatorColor: "surface", effectiveBorderColor: "borderStrong", effectiveTextColor: "text" } },
                { tag: "check box hovered", kind: "checkBox", state: { hovered: true },
                  expected: { effectiveIndicatorColor: "controlHover" } },
                { tag: "check box checked pressed", kind: "checkBox", state: { checked: true, down: true },
                  expected: { effectiveIndicatorColor: "accentPressed", effectiveBorderColor: "accentBorder" } },
                { tag: "check box checked focused", kind: "checkBox", state: { checked: true, focus: true },
                  expected: { effectiveIndicatorColor: "accent", effectiveBorderColor: "focus" } },
                { tag: "check box disabled checked", kind: "checkBox", state: { checked: true, enabled: false },
                  expected: { effectiveIndicatorColor: "disabledSurface", effectiveBorderColor: "border", effectiveTextColor: "disabledText" } },
                { tag: "switch off", kind: "switch", state: {},
                  expected: { effectiveTrackColor: "control", effectiveBorderColor: "borderStrong", effectiveTextColor: "text" } },
                { tag: "switch off pressed", kind: "switch", state: { down: true }, expected: { effectiveTrackColor: "controlPressed" } },
                { tag: "switch on hovered", kind: "switch", state: { checked: true, hovered: true },
                  expected: { effectiveTrackColor: "accentHover", effectiveBorderColor: "accentBorder" } },
                { tag: "switch disabled on", kind: "switch", state: { checked: true, enabled: false },
                  expected: { effectiveTrackColor: "disabledSurface", effectiveBorderColor: "border", effectiveTextColor: "disabledText" } },
                { tag: "slider at rest", kind: "slider", state: {},
                  expected: { effectiveTrackColor: "control", effectiveHandleColor: "accent" } },
                { tag: "slider hovered", kind: "slider", state: { hovered: true }, expected: { effectiveHandleColor: "accentHover" } },
                { tag: "slider pressed", kind: "slider", state: { pressed: true }, expected: { effectiveHandleColor: "accentPressed" } },
                { tag: "slider disabled", kind: "slider", state: { enabled: false },
                  expected: { effectiveTrackColor: "disabledSurface", effectiveHandleColor: "disabledText" } },
                { tag: "list row at rest", kind: "delegate", state: {},
                  expected: { effectiveBackgroundColor: "transparent", effectiveTextColor: "text" } },
                { tag: "list row highlighted", kind: "delegate", state: { highlighted: true }, expected: { effectiveBackgroundColor: "selection" } },
                { tag: "list row hovered", kind: "delegate", state: { hovered: true }, expected: { effectiveBackgroundColor: "selection" } },
                { tag: "list row pressed", kind: "delegate", state: { down: true, highlighted: true }, expected: { effectiveBackgroundColor: "controlPressed" } },
                { tag: "list row disabled", kind: "delegate", state: { enabled: false },
                  expected: { effectiveBackgroundColor: "disabledSurface", effectiveTextColor: "disabledText" } },
                { tag: "menu item at rest", kind: "menuItem", state: {},
                  expected: { effectiveBackgroundColor: "surface", effectiveTextColor: "text" } },
                { tag: "menu item hovered", kind: "menuItem", state: { hovered: true },
                  expected: { effectiveBackgroundColor: "accent", effectiveTextColor: "textOnAccent" } },
                { tag: "menu item pressed only", kind: "menuItem", state: { down: true },
                  expected: { effectiveBackgroundColor: "accentPressed", effectiveTextColor: "textOnAccent" } },
                { tag: "menu item disabled", kind: "menuItem", state: { enabled: false, highlighted: true },
                  expected: { effectiveBackgroundColor: "disabledSurface", effectiveTextColor: "disabledText" } },
                { tag: "tab at rest", kind: "tab", state: {},
                  expected: { effectiveBackgroundColor: "surfaceAlternate", effectiveTextColor: "text" } },
                { tag: "tab hovered", kind: "tab", state: { hovered: true }, expected: { effectiveBackgroundColor: "controlHover" } },
                { tag: "tab checked", kind: "tab", state: { checked: true }, expected: { effectiveBackgroundColor: "selection" } },
                { tag: "tab checked pressed", kind: "tab", state: { checked: true, down: true }, expected: { effectiveBackgroundColor: "controlPressed" } },
                { tag: "tab disabled", kind: "tab", state: { enabled: false, checked: true },
                  expected: { effectiveBackgroundColor: "disabledSurface", effectiveTextColor: "disabledText" } }
            ]
        }

        function test_colour_rules(data) {
            const control = controlIn(data.kind, data.state)
            compareColours(control, data.expected, data.tag)
            if (data.state.pressed)
                mouseRelease(control)
        }

        function test_every_member_carries_the_marker_and_ignores_the_palette() {
            for (const kind in components) {
                const control = createTemporaryObject(components[kind], stage)
                verify(control.themedControl === true, kind)
                compare(control.hoverEnabled, true, kind)
                if ("effectiveTextColor" in control) {
                    control.palette.buttonText = "red"
                    control.palette.windowText = "red"
                    compare(String(control.effectiveTextColor), String(AppTheme.text), kind)
                    compare(String(control.contentItem.color), String(AppTheme.text), kind)
                }
            }
        }

        function test_focus_widens_the_border() {
            const button = controlIn("button", { focus: true })
            compare(button.background.border.width, 2)
            button.focus = false
            compare(button.background.border.width, 1)
            const slider = controlIn("slider", { focus: true })
            compare(slider.background.border.width, 1)
            compare(String(slider.background.border.color), String(AppTheme.focus))
            compare(slider.handle.border.width, 2)
        }

        function test_disabled_checked_controls_keep_their_marks() {
            const switchControl = controlIn("switch", { checked: true, enabled: false })
            const knob = switchControl.indicator.children[0]
            tryCompare(knob, "x", 23)
            compare(String(knob.color), String(AppTheme.disabledText))
            const checkBox = controlIn("checkBox", { checked: true, enabled: false })
            const tick = checkBox.indicator.children[0]
            verify(tick.visible)
            compare(String(tick.children[0].color), String(AppTheme.disabledText))
            const tab = controlIn("tab", { checked: true, enabled: false })
            const underline = tab.background.children[0]
            verify(underline.visible)
            compare(String(underline.color), String(AppTheme.accent))
            compare(underline.height, 2)
        }

        function test_switch_knob_slides_on_a_programmatic_change() {
            const control = controlIn("switch", {})
            const knob = control.indicator.children[0]
            compare(knob.x, 3)
            control.checked = true
            verify(knob.x < 23, "the knob starts from where it was")
            tryCompare(knob, "x", 23, 500)
        }

        function test_slider_fill_and_handle_at_the_ends() {
            const slider = createTemporaryObject(sliderComponent, stage, { width: 200 })
            slider.value = 0
            compare(slider.background.children[0].width, 0)
            compare(slider.handle.x, slider.leftPadding)
            slider.value = 10
            compare(slider.background.children[0].width, slider.background.width)
            compare(slider.handle.x + slider.handle.width, slider.leftPadding + slider.availableWidth)
        }

        function test_check_box_geometry_and_wrapping_label() {
            const checkBox = createTemporaryObject(checkBoxComponent, stage,
                { width: 90, text: "A label far too long for ninety pixels" })
            compare(checkBox.implicitHeight, 30)
            compare(checkBox.contentItem.leftPadding, 28)
            compare(checkBox.indicator.x, checkBox.leftPadding)
            compare(checkBox.indicator.y, Math.round((checkBox.height - 20) / 2))
            verify(checkBox.contentItem.lineCount > 1)
        }

        function test_button_label_elides_only_when_asked() {
            const longText = "A very long button text that cannot fit"
            const eliding = createTemporaryObject(buttonComponent, stage, { width: 80, text: longText })
            verify(eliding.contentItem.truncated)
            const whole = createTemporaryObject(buttonComponent, stage, { width: 80, text: longText, elideText: false })
            verify(!whole.contentItem.truncated)
            verify(whole.contentItem.contentWidth > whole.contentItem.width)
        }

        function test_fixed_sizes() {
            const sizes = [
                ["button", "implicitHeight", 34], ["button", "leftPadding", 12], ["button", "topPadding", 6],
                ["toolButton", "implicitWidth", 34], ["toolButton", "leftPadding", 6], ["toolButton", "topPadding", 4],
                ["switch", "implicitHeight", 32], ["switch", "spacing", 9],
                ["slider", "implicitWidth", 132], ["slider", "implicitHeight", 32],
                ["menuItem", "implicitHeight", 34], ["menuItem", "leftPadding", 12], ["tab", "implicitHeight", 38]
            ]
            for (const [kind, property, value] of sizes)
                compare(createTemporaryObject(components[kind], stage)[property], value, kind + " " + property)
            compare(createTemporaryObject(switchComponent, stage).contentItem.leftPadding, 51)
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Quenwick
import "mocks"
import "mocks/Registry.js" as Registry
import "TestSupport.js" as TestSupport

Item {
    id: stage
    width: 480
    height: 1400

    MockSearchController { id: mockController }

    Component {
        id: compositionComponent
        ModifierComposition {
            width: 440
            controller: mockController
            options: mockController.modifierOptions
            passes: mockController.modifierPasses
        }
    }

    QuenwickTestCase {
        name: "ModifierComposition"

        function pass(id, changes) {
            return { id: id, settings: Object.assign(Registry.copy(Registry.modifierDefaults[id]), changes || {}) }
        }

        function compositionWith(passes) {
            mockController.running = false
            mockController.modifierPasses = passes
            mockController.calls = []
            const composition = createTemporaryObject(compositionComponent, stage)
            settle(composition)
            return composition
        }

        function card(composition, index) {
            return findChild(composition, "modifierPass" + index)
        }

        function part(composition, name, index) {
            return findChild(composition, name + index)
        }

        function settle(composition) {
            wait(0)
            waitForRendering(composition)
        }

        function pick(combo, index) {
            mouseClick(combo)
            tryCompare(combo.popup, "opened", true)
            const list = combo.popup.contentItem
            tryVerify(() => list.itemAtIndex(index) !== null)
            mouseClick(list.itemAtIndex(index))
            tryCompare(combo.popup, "visible", false)
        }

        function threePasses() {
            return [pass("random-steering", { seed: "11" }), pass("smooth-steering", { seed: "22" }),
                    pass("input-deletion", { seed: "33" })]
        }

        function test_cards_are_numbered_and_movable_within_the_list() {
            const composition = compositionWith(threePasses())
            compare(composition.renderedPassCount, 3)
            compare(composition.rebuildCount, 1)
            for (let index = 0; index < 3; ++index)
                compare(part(composition, "modifierPassTitle", index).text, "Pass " + (index + 1))
            verify(!part(composition, "modifierPassUp", 0).enabled)
            verify(part(composition, "modifierPassDown", 0).enabled)
            verify(part(composition, "modifierPassUp", 2).enabled)
            verify(!part(composition, "modifierPassDown", 2).enabled)
        }

        function test_a_single_pass_can_only_be_removed() {
            const composition = compositionWith([pass("random-steering")])
            verify(!part(composition, "modifierPassUp", 0).enabled)
            verify(!part(composition, "modifierPassDown", 0).enabled)
            verify(part(composition, "modifierPassRemove", 0).enabled)
        }

        function test_moving_updates_the_cards_in_place() {
            const composition = compositionWith(threePasses())
            const first = card(composition, 0)
            const firstPage = composition.firstPassSettingsItem
            mouseClick(part(composition, "modifierPassDown", 0))
            compare(mockController.callsOf("moveModifierPass"), [[0, 1]])
            settle(composition)
            verify(card(composition, 0) === first, "the card stays")
            compare(composition.rebuildCount, 1)
            compare(first.passId, "smooth-steering")
            compare(card(composition, 1).passId, "random-steering")
            compare(composition.firstPassSettingsObjectName, "smoothSteeringSettings")
            verify(composition.firstPassSettingsItem !== firstPage, "a pass of another modifier brings its own page")
            compare(card(composition, 1).settingsItem.settings.seed, "11")
        }

        function test_adding_and_removing_rebuild_every_card() {
            const composition = compositionWith(threePasses())
            const first = card(composition, 0)
            mouseClick(part(composition, "modifierPassRemove", 1))
            compare(mockController.callsOf("removeModifierPass"), [[1]])
            settle(composition)
            compare(composition.rebuildCount, 2)
            compare(composition.renderedPassCount, 2)
            verify(card(composition, 0) !== first, "every card is new")
            compare(card(composition, 1).passId, "input-deletion")

            const addCombo = findChild(composition, "addModifierCombo")
            pick(addCombo, 3)
            mouseClick(findChild(composition, "addModifierButton"))
            compare(mockController.callsOf("addModifierPass"), [["input-insertion"]])
            settle(composition)
            compare(composition.rebuildCount, 3)
            compare(card(composition, 2).settingsObjectName, "inputInsertionSettings")
            compare(addCombo.currentIndex, 3, "the add combo keeps its choice")
        }

        function test_removing_the_only_pass_leaves_heading_and_add_row() {
            const composition = compositionWith([pass("random-steering")])
            mouseClick(part(composition, "modifierPassRemove", 0))
            settle(composition)
            compare(composition.renderedPassCount, 0)
            compare(composition.passModelCount, 0)
            compare(composition.passCount, 0)
            compare(composition.firstRenderedPass, null)
            compare(composition.firstPassOptionCount, -1)
            compare(composition.firstPassSelectedId, "")
            verify(!composition.firstPassSettingsLoaded)
            verify(findChild(composition, "addModifierButton").visible)
            verify(TestSupport.descendants(composition, child => child.text === "Input modifier passes").length === 1)
        }

        function test_object_names_carry_the_index() {
            const passes = []
            for (let index = 0; index < 11; ++index)
                passes.push(pass("random-steering"))
            const composition = compositionWith(passes)
            for (const name of ["modifierPass", "modifierPassHeader", "modifierPassTitle", "modifierPassUp",
                                "modifierPassDown", "modifierPassRemove", "modifierPassCombo"]) {
                verify(findChild(composition, name + 0) !== null, name + 0)
                verify(findChild(composition, name + 10) !== null, name + 10)
            }
        }

        function test_first_pass_summary() {
            const composition = compositionWith(threePasses())
            settle(composition)
            compare(composition.firstPassSelectedId, "random-steering")
            compare(composition.firstPassOptionCount, 5)
            verify(composition.firstPassSettingsLoaded)
            compare(composition.firstPassSettingsObjectName, "randomSteeringMutationSettings")
            verify(composition.firstPassSlotStyled)
            verify(composition.firstPassHeaderLayoutValid)
        }

        function test_choosing_another_modifier_replaces_the_pass() {
            const composition = compositionWith(threePasses())
            pick(part(composition, "modifierPassCombo", 0), 1)
            compare(mockController.callsOf("setModifierPassId"), [[0, "existing-event-perturbation"]])
            settle(composition)
            compare(composition.firstPassSettingsObjectName, "existingEventPerturbationSettings")
            compare(composition.firstPassSettingsItem.settings.steerMode, "delta")
            compare(composition.firstPassSettingsItem.settings.seed, "1", "the new modifier's defaults")
        }

        function test_pages_follow_the_running_state() {
            const composition = compositionWith(threePasses())
            const page = composition.firstPassSettingsItem
            verify(!page.running)
            mockController.running = true
            verify(page.running)
            for (const name of ["modifierPassUp", "modifierPassDown", "modifierPassRemove", "modifierPassCombo"])
                verify(!part(composition, name, 1).enabled, name)
            verify(!findChild(composition, "addModifierCombo").enabled)
            verify(!findChild(composition, "addModifierButton").enabled)
            verify(!findChild(page, "minimumTimeField").enabled)
            mockController.running = false
            verify(!page.running)
            verify(findChild(page, "minimumTimeField").enabled)
        }

        function test_pages_write_through_their_card_position() {
            const composition = compositionWith(threePasses())
            mouseClick(part(composition, "modifierPassDown", 0))
            settle(composition)
            const field = findChild(card(composition, 1).settingsItem, "minimumTimeField")
            field.forceActiveFocus()
            field.text = "1500"
            keyClick(Qt.Key_Return)
            compare(mockController.callsOf("setModifierPassSetting"), [[1, "minTimeMs", "1500"]])
            settle(composition)
            compare(mockController.modifierPasses[1].settings.minTimeMs, "1500")
            compare(mockController.modifierPasses[1].id, "random-steering")
        }

        function test_several_changes_in_one_turn_synchronise_once() {
            const composition = compositionWith(threePasses())
            mockController.modifierPasses = [pass("random-steering")]
            mockController.modifierPasses = [pass("random-steering"), pass("input-deletion")]
            compare(composition.rebuildCount, 1, "nothing before the turn ends")
            settle(composition)
            compare(composition.rebuildCount, 2)
            compare(composition.renderedPassCount, 2)
        }

        function test_unknown_modifiers_and_missing_options() {
            const composition = compositionWith([pass("random-steering")])
            composition.passes = [{ id: "retired-mutator", settings: {} }]
            settle(composition)
            compare(card(composition, 0).selectedId, "")
            verify(!card(composition, 0).settingsLoaded)
            composition.options = []
            verify(!findChild(composition, "addModifierButton").enabled)
        }
    }
}

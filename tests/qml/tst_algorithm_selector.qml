import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtTest
import Quenwick
import "mocks"
import "TestSupport.js" as TestSupport

Item {
    id: stage
    width: 480
    height: 600

    MockSearchController { id: mockController }
    MockRaceViewer { id: raceViewer }
    MockSceneViewport { id: sceneViewport }

    // The two selectors as the main window sets them up.
    Component {
        id: searchSelector
        AlgorithmSelector {
            width: 400
            title: "Algorithm"
            comboObjectName: "searchAlgorithmCombo"
            options: mockController.searchAlgorithmOptions
            selectedId: mockController.searchAlgorithmId
            controller: mockController
            onSelectionRequested: id => mockController.searchAlgorithmId = id
        }
    }

    Component {
        id: evaluationSelector
        AlgorithmSelector {
            width: 400
            title: "Target"
            comboObjectName: "evaluationTargetCombo"
            options: mockController.evaluationTargetOptions
            selectedId: mockController.evaluationTargetId
            controller: mockController
            viewer: raceViewer
            viewport: sceneViewport
            onSelectionRequested: id => mockController.evaluationTargetId = id
        }
    }

    Component {
        id: bareSelector
        AlgorithmSelector {
            width: 400
            controller: mockController
        }
    }

    // Every page a selector can load, created as it is before its services
    // arrive.
    Component { id: bruteForcePage; BasicBruteForceSearchSettings {} }
    Component { id: velocityPage; VelocityEvaluationSettings {} }
    Component { id: stuntPointsPage; StuntPointsEvaluationSettings {} }
    Component { id: finishTimePage; PreciseFinishTimeEvaluationSettings {} }
    Component { id: pointPage; PointTargetEvaluationSettings {} }
    Component { id: posePage; PoseTargetEvaluationSettings {} }
    Component { id: volumePage; VolumeEntryEvaluationSettings {} }

    QuenwickTestCase {
        name: "AlgorithmSelector"

        function init() {
            mockController.running = false
            mockController.calls = []
            mockController.searchAlgorithmId = "basic-brute-force"
            mockController.searchAlgorithmSettings = { autoPromoteBest: "false" }
            mockController.evaluationTargetId = "velocity"
        }

        function pick(selector, index) {
            const combo = findChild(selector, selector.comboObjectName)
            mouseClick(combo)
            tryCompare(combo.popup, "opened", true)
            const list = combo.popup.contentItem
            tryVerify(() => list.itemAtIndex(index) !== null)
            mouseClick(list.itemAtIndex(index))
            tryCompare(combo.popup, "visible", false)
        }

        function test_pages_tolerate_an_unset_controller_data() {
            return [bruteForcePage, velocityPage, stuntPointsPage, finishTimePage, pointPage, posePage, volumePage]
                .map((component, index) => ({ tag: "page " + index, component: component }))
        }

        function test_pages_tolerate_an_unset_controller(data) {
            const page = createTemporaryObject(data.component, stage, { width: 400 })
            waitForRendering(page)
            page.controller = mockController
            verify(page.objectName.endsWith("Settings"))
        }

        function test_search_selector_loads_the_brute_force_page() {
            const selector = createTemporaryObject(searchSelector, stage)
            compare(findChild(selector, "searchAlgorithmComboSettingsLoader").objectName, "searchAlgorithmComboSettingsLoader")
            verify(selector.settingsLoaded)
            compare(selector.settingsObjectName, "basicBruteForceSearchSettings")
            compare(selector.settingsItem.controller, mockController)
            verify(!("viewer" in selector.settingsItem))
            compare(selector.selectedOption.id, "basic-brute-force")
        }

        function test_evaluation_loader_name() {
            const selector = createTemporaryObject(evaluationSelector, stage)
            verify(findChild(selector, "evaluationTargetComboSettingsLoader") !== null)
            compare(selector.settingsObjectName, "velocityEvaluationSettings")
        }

        function test_option_index_data() {
            return [
                { tag: "empty id", options: [{ id: "a" }], id: "", index: -1 },
                { tag: "option with the empty id", options: [{ id: "a" }, { id: "" }], id: "", index: 1 },
                { tag: "listed twice", options: [{ id: "a" }, { id: "b" }, { id: "b" }], id: "b", index: 1 },
                { tag: "exact text only", options: [{ id: "Velocity" }], id: "velocity", index: -1 }
            ]
        }

        function test_option_index(data) {
            const selector = createTemporaryObject(bareSelector, stage, { options: data.options })
            compare(selector.optionIndex(data.id), data.index)
        }

        function test_a_pick_requests_and_the_controller_decides() {
            const selector = createTemporaryObject(evaluationSelector, stage)
            const spy = createTemporaryObject(signalSpy, stage, { target: selector, signalName: "selectionRequested" })
            pick(selector, 1)
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], "stunt-points")
            compare(mockController.evaluationTargetId, "stunt-points")
            compare(selector.settingsObjectName, "stuntPointsEvaluationSettings")
            mockController.evaluationTargetId = "point-target"
            compare(spy.count, 1, "a change from outside requests nothing")
            compare(selector.settingsObjectName, "pointTargetEvaluationSettings")
        }

        function test_the_volume_targets_share_one_page_instance() {
            mockController.evaluationTargetId = "volume-entry-time"
            const selector = createTemporaryObject(evaluationSelector, stage)
            const page = selector.settingsItem
            compare(selector.settingsObjectName, "volumeEntryEvaluationSettings")
            mockController.evaluationTargetId = "custom-volume-entry-time"
            verify(selector.settingsItem === page, "the same page instance")
            mockController.evaluationTargetId = "velocity"
            verify(selector.settingsItem !== page)
            compare(selector.settingsObjectName, "velocityEvaluationSettings")
        }

        function test_pages_get_the_services_they_declare() {
            mockController.evaluationTargetId = "pose-target"
            const selector = createTemporaryObject(evaluationSelector, stage)
            compare(selector.settingsItem.controller, mockController)
            compare(selector.settingsItem.viewer, raceViewer)
            compare(selector.settingsItem.viewport, sceneViewport)
        }

        // The page is complete before the services arrive, in this order.
        function test_services_arrive_after_completion_in_order() {
            const selector = createTemporaryObject(bareSelector, stage, {
                viewer: raceViewer, viewport: sceneViewport, selectedId: "recording",
                options: [{ id: "recording", label: "Recording", settingsComponent: Qt.resolvedUrl("fixtures/RecordingPage.qml") }] })
            compare(selector.settingsItem.events, ["completed", "controller", "viewer", "viewport"])
            compare(findChild(selector, "SettingsLoader").height, 24)
        }

        function test_a_page_without_controller_gets_nothing_else() {
            ignoreWarning(/Cannot assign to non-existent property "controller"/)
            const selector = createTemporaryObject(bareSelector, stage, {
                viewer: raceViewer, selectedId: "bare",
                options: [{ id: "bare", label: "Bare", settingsComponent: Qt.resolvedUrl("fixtures/PageWithoutController.qml") }] })
            compare(selector.settingsObjectName, "pageWithoutController")
            compare(selector.settingsItem.viewer, undefined)
        }

        function test_no_option_or_no_page_take_no_room_data() {
            return [
                { tag: "unregistered id", selectedId: "serial-brute-force", text: "" },
                { tag: "option without page", selectedId: "plain", text: "Plain" },
                { tag: "nothing chosen", selectedId: "", text: "" }
            ]
        }

        function test_no_option_or_no_page_take_no_room(data) {
            const selector = createTemporaryObject(bareSelector, stage, {
                comboObjectName: "choice", selectedId: data.selectedId,
                options: [{ id: "plain", label: "Plain", settingsComponent: "" }] })
            const loader = findChild(selector, "choiceSettingsLoader")
            verify(!selector.settingsLoaded)
            compare(selector.settingsItem, null)
            compare(selector.settingsObjectName, "")
            verify(!loader.active)
            compare(loader.Layout.preferredHeight, 0)
            compare(findChild(selector, "choice").displayText, data.text)
        }

        function test_an_unloadable_page_leaves_the_selector_working() {
            ignoreWarning(/Missing\.qml/)
            const selector = createTemporaryObject(bareSelector, stage, {
                comboObjectName: "choice", selectedId: "broken",
                options: [{ id: "broken", label: "Broken", settingsComponent: "Missing.qml" },
                          { id: "plain", label: "Plain", settingsComponent: "" }] })
            verify(!selector.settingsLoaded)
            compare(findChild(selector, "choiceSettingsLoader").Layout.preferredHeight, 0)
            selector.selectedId = "plain"
            compare(findChild(selector, "choice").displayText, "Plain")
        }

        function test_brute_force_switch_data() {
            return [
                { tag: "true", stored: "true", on: true }, { tag: "capitalised", stored: "True", on: false },
                { tag: "digit", stored: "1", on: false }, { tag: "empty", stored: "", on: false }
            ]
        }

        function test_brute_force_switch(data) {
            mockController.searchAlgorithmSettings = { autoPromoteBest: data.stored }
            const selector = createTemporaryObject(searchSelector, stage)
            const row = findChild(selector.settingsItem, "autoPromoteBestSwitch")
            const control = row.children[1]
            compare(control.checked, data.on)
            mouseClick(control)
            compare(mockController.callsOf("setSearchAlgorithmSetting"), [["autoPromoteBest", data.on ? "false" : "true"]])
        }

        function test_running_disables_the_combo_and_the_page() {
            const selector = createTemporaryObject(searchSelector, stage)
            mockController.running = true
            const combo = findChild(selector, "searchAlgorithmCombo")
            verify(!combo.enabled)
            mouseClick(combo)
            verify(!combo.popup.visible)
            verify(!findChild(selector.settingsItem, "autoPromoteBestSwitch").children[1].enabled)
            mockController.running = false
            verify(combo.enabled)
        }

        function test_empty_title_puts_the_combo_on_top() {
            const selector = createTemporaryObject(bareSelector, stage, { comboObjectName: "choice" })
            waitForRendering(selector)
            verify(!selector.children[0].visible)
            compare(findChild(selector, "choice").y, 0)
        }
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }
}

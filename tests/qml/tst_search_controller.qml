import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Quenwick
import "mocks"
import "TestSupport.js" as TestSupport

// The settings pages bound to the real search controller instead of its
// stand-in: what the user types reaches the controller, its store and its
// target models, and what they hold is what the page shows.
Item {
    id: stage
    width: 520
    height: 620

    MockRaceViewer { id: raceViewer }
    MockSceneViewport { id: sceneViewport }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.panel
    }

    Component {
        id: evaluationSelector
        AlgorithmSelector {
            width: 480
            options: searchController.evaluationTargetOptions
            selectedId: searchController.evaluationTargetId
            controller: searchController
            viewer: raceViewer
            viewport: sceneViewport
        }
    }

    Component {
        id: compositionComponent
        ModifierComposition {
            width: 480
            controller: searchController
            options: searchController.modifierOptions
            passes: searchController.modifierPasses
        }
    }

    QuenwickTestCase {
        name: "SearchController"

        function commit(field, text) {
            field.forceActiveFocus()
            field.text = text
            keyClick(Qt.Key_Return)
            stage.forceActiveFocus()
        }

        function settle(item) {
            wait(0)
            waitForRendering(item)
        }

        // The models handed out by kind stay the controller's: a collection
        // after the last reference from script is gone leaves them alive.
        function test_models_by_kind_outlive_a_garbage_collection() {
            for (const kind of ["cuboid", "custom-volume", "pose"])
                verify(searchController.targetModel(kind) !== null, kind)
            verify(searchController.targetModel("no-such-kind") === null)
            gc()
            wait(0)
            gc()
            wait(0)
            verify(searchController.targetModel("cuboid") === searchController.cuboidTargets)
            verify(searchController.cuboidTargets.count >= 0)
            verify(searchController.poseTargets.selectedTarget !== undefined)
        }

        function test_a_pose_typed_on_the_page_reaches_the_controller() {
            searchController.evaluationTargetId = "pose-target"
            const selector = createTemporaryObject(evaluationSelector, stage)
            settle(selector)
            const page = selector.settingsItem
            compare(page.objectName, "poseTargetEvaluationSettings")
            const fields = TestSupport.descendants(findChild(page, "poseTargetPositionSettings"),
                                                   child => "scrubLabel" in child)
            commit(fields[0], "12.5")
            commit(fields[2], "-40")
            compare(searchController.poseTargets.selectedTarget.x, "12.5")
            compare(searchController.evaluationTargetSettings.x, "12.5")
            compare(searchController.evaluationTargetSettings.z, "-40")
            compare(fields[0].text, "12.5")
            commit(findChild(page, "minimumTimeField"), "500")
            compare(searchController.evaluationTargetSettings.minTimeMs, "500")
            const image = grabImage(stage)
            if (screenshotDirectory !== "")
                image.save(screenshotDirectory + "/search-controller-pose-page.png")
        }

        function test_passes_added_and_removed_on_the_page() {
            const before = searchController.modifierPasses.length
            const composition = createTemporaryObject(compositionComponent, stage)
            settle(composition)
            compare(composition.renderedPassCount, before)
            const addCombo = findChild(composition, "addModifierCombo")
            mouseClick(addCombo)
            tryCompare(addCombo.popup, "opened", true)
            tryVerify(() => addCombo.popup.contentItem.itemAtIndex(3) !== null)
            mouseClick(addCombo.popup.contentItem.itemAtIndex(3))
            tryCompare(addCombo.popup, "visible", false)
            mouseClick(findChild(composition, "addModifierButton"))
            settle(composition)
            compare(searchController.modifierPasses.length, before + 1)
            compare(searchController.modifierPasses[before].id, "input-insertion")
            compare(composition.renderedPassCount, before + 1)
            mouseClick(findChild(composition, "modifierPassRemove" + before))
            settle(composition)
            compare(searchController.modifierPasses.length, before)
            compare(composition.renderedPassCount, before)
        }

        function test_the_first_problem_is_shown_as_text() {
            compare(searchController.validationMessage, "Select a Packs directory.")
            verify(!searchController.canStart)
            compare(searchController.formatCompactNumber(2345678), "2.35M")
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtTest
import Quenwick
import "mocks"
import "TestSupport.js" as TestSupport

Item {
    id: stage
    width: 520
    height: 1000

    MockSearchController { id: mockController }
    MockRaceViewer { id: raceViewer }
    MockSceneViewport { id: sceneViewport }

    Component {
        id: evaluationSelector
        AlgorithmSelector {
            width: 480
            options: mockController.evaluationTargetOptions
            selectedId: mockController.evaluationTargetId
            controller: mockController
            viewer: raceViewer
            viewport: sceneViewport
        }
    }

    QuenwickTestCase {
        name: "PoseTargetPage"

        property var poses: mockController.poseTargets

        function pageWith(poseCount) {
            mockController.running = false
            mockController.evaluationTargetId = "pose-target"
            raceViewer.loaded = false
            const records = []
            for (let index = 0; index < poseCount; ++index) {
                records.push(poses.pose("pose-" + index, "Car pose " + (index + 1),
                                        Qt.vector3d(index, 0, 0), Qt.quaternion(1, 0, 0, 0)))
            }
            poses.publish(records, 0)
            poses.calls = []
            mockController.calls = []
            const selector = createTemporaryObject(evaluationSelector, stage)
            waitForRendering(selector)
            return selector.settingsItem
        }

        function button(page, name) {
            return findChild(page, name)
        }

        function commit(field, text) {
            field.forceActiveFocus()
            field.text = text
            keyClick(Qt.Key_Return)
            stage.forceActiveFocus()
        }

        function rotationField(page, label) {
            const group = findChild(page, "poseTargetRotationSettings")
            return TestSupport.descendants(TestSupport.rowLabelled(group, label), child => "scrubLabel" in child)[0]
        }

        function positionFields(page) {
            return TestSupport.descendants(findChild(page, "poseTargetPositionSettings"), child => "scrubLabel" in child)
        }

        function test_page_layout() {
            const page = pageWith(1)
            compare(page.objectName, "poseTargetEvaluationSettings")
            compare(page.spacing, 8)
            compare(button(page, "addPoseTargetButton").Layout.preferredWidth, 38)
            compare(findChild(page, "poseTargetNameField").placeholderText, "Pose target name")
            compare(findChild(page, "poseTargetNameField").maximumLength, 80)
            compare(findChild(page, "poseTargetPositionSettings").title, "Target position")
            for (const field of positionFields(page).concat([rotationField(page, "Yaw")])) {
                compare(field.minimum, -10000000)
                compare(field.maximum, 10000000)
                compare(field.decimals, 3)
            }
            compare(rotationField(page, "Roll").dragStep, 1)
            const weight = findChild(page, "rotationWeightSlider")
            compare(weight.to, 100)
            compare(findChild(page, "rotationWeightSliderValueField").suffix, "%")
        }

        function test_remove_needs_a_second_pose() {
            const single = pageWith(1)
            verify(!button(single, "removePoseTargetButton").enabled)
            const page = pageWith(3)
            poses.selectTarget(1)
            mouseClick(button(page, "removePoseTargetButton"))
            compare(poses.callsOf("removeTarget"), [[1]])
            compare(poses.selectedTarget.name, "Car pose 3", "the pose that took its place")
            compare(findChild(page, "poseTargetSelector").displayText, "Car pose 3")
        }

        function test_a_full_list_refuses_new_poses() {
            const page = pageWith(256)
            verify(!button(page, "addPoseTargetButton").enabled)
            verify(!button(page, "duplicatePoseTargetButton").enabled)
            verify(button(page, "removePoseTargetButton").enabled)
        }

        function test_without_a_map_add_copies_the_selected_pose() {
            const page = pageWith(2)
            verify(!button(page, "movePoseTargetToCarButton").enabled)
            poses.selectTarget(1)
            mouseClick(button(page, "addPoseTargetButton"))
            const added = poses.callsOf("addTarget")
            compare(added.length, 1)
            compare(added[0].slice(0, 3), [1, 0, 0])
            compare(added[0][3], Qt.quaternion(1, 0, 0, 0))
            compare(findChild(page, "poseTargetSelector").displayText, "Car pose 3")
            compare(findChild(page, "poseTargetNameField").text, "Car pose 3")
        }

        function test_with_a_map_poses_come_from_the_car() {
            const page = pageWith(1)
            raceViewer.loaded = true
            mouseClick(button(page, "addPoseTargetButton"))
            compare(poses.callsOf("addTarget"), [[12, 3, -40, raceViewer.carRotation]])
            mouseClick(button(page, "movePoseTargetToCarButton"))
            compare(poses.callsOf("moveSelectedTo"), [[12, 3, -40, raceViewer.carRotation]])
        }

        function test_camera_moves_position_and_rotation_in_one_call() {
            const page = pageWith(1)
            mouseClick(button(page, "movePoseTargetToCameraButton"))
            compare(poses.callsOf("moveSelectedTo"), [[-8, 20, 15, sceneViewport.sceneCameraRotation]])
            compare(positionFields(page).map(field => field.text), ["-8", "20", "15"])
        }

        function test_duplicate_and_focus() {
            const page = pageWith(1)
            mouseClick(button(page, "duplicatePoseTargetButton"))
            compare(poses.callsOf("duplicateSelected").length, 1)
            mockController.running = true
            verify(button(page, "focusPoseTargetButton").enabled)
            mouseClick(button(page, "focusPoseTargetButton"))
            compare(mockController.callsOf("focusSelectedPoseTarget").length, 1)
        }

        function test_typed_yaw_is_stored_wrapped() {
            const page = pageWith(1)
            commit(rotationField(page, "Yaw"), "190")
            compare(poses.callsOf("setRotationComponent"), [[0, "yaw", "190"]])
            compare(rotationField(page, "Yaw").text, "-170")
            commit(rotationField(page, "Roll"), "45")
            compare(poses.callsOf("setRotationComponent")[1], [0, "roll", "45"])
        }

        function test_refused_position_shows_the_stored_one() {
            const page = pageWith(1)
            const fields = positionFields(page)
            commit(fields[1], "20000000")
            compare(poses.callsOf("setPositionComponent"), [[0, "y", "20000000"]])
            compare(fields[1].text, "0")
            commit(fields[2], "4.5")
            compare(fields[2].text, "4.5")
            compare(mockController.callsOf("setEvaluationTargetSetting"), [], "the pose keys are the controller's to copy")
        }

        function test_name_field_commits_and_follows_the_selection() {
            const page = pageWith(2)
            const field = findChild(page, "poseTargetNameField")
            commit(field, "")
            compare(field.text, "Car pose 1", "an empty name is refused")
            commit(field, "  Apex  ")
            compare(poses.callsOf("setName")[1], [0, "  Apex  "])
            compare(field.text, "Apex")
            const selector = findChild(page, "poseTargetSelector")
            mouseClick(selector)
            tryCompare(selector.popup, "opened", true)
            tryVerify(() => selector.popup.contentItem.itemAtIndex(1) !== null)
            mouseClick(selector.popup.contentItem.itemAtIndex(1))
            compare(poses.callsOf("selectTarget"), [[1]])
            compare(field.text, "Car pose 2")
            mouseClick(button(page, "addPoseTargetButton"))
            compare(selector.currentIndex, 2, "the selector follows the model after a pick")
        }

        function test_time_window_and_weight_write_the_target_settings() {
            const page = pageWith(1)
            commit(findChild(page, "minimumTimeField"), "500")
            const weight = findChild(page, "rotationWeightSlider")
            weight.forceActiveFocus()
            keyClick(Qt.Key_Right)
            compare(mockController.callsOf("setEvaluationTargetSetting"),
                    [["minTimeMs", "500"], ["rotationWeightPercent", "51"]])
        }

        function test_running_leaves_only_focus() {
            const page = pageWith(2)
            raceViewer.loaded = true
            mockController.running = true
            const inputs = TestSupport.descendants(page, child =>
                "scrubLabel" in child || child.exactValueEditor === true || child.themedControl === true
                || child.objectName === "poseTargetNameField")
            for (const input of inputs)
                compare(input.enabled, input.objectName === "focusPoseTargetButton", input.objectName || input)
        }
    }
}

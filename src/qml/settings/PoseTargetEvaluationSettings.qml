import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quenwick.Viewer
import ".." as ThemeControls
import "SettingsMap.js" as SettingsMap

// The pose target's page. It edits the pose model itself; the controller
// copies the selected pose into the target's settings, so the page writes
// only the time window and the rotation weight there.
EvaluationSettingsPage {
    id: page
    objectName: "poseTargetEvaluationSettings"

    property var viewer
    property var viewport
    readonly property var targets: controller ? controller.poseTargets : null
    readonly property var selected: targets ? targets.selectedTarget : ({})
    readonly property int selectedIndex: targets ? targets.selectedIndex : -1
    readonly property bool carAvailable: !!viewer && viewer.loaded

    // From the car when a map is loaded, else a copy of the selected pose.
    function addPose() {
        const position = carAvailable ? viewer.carPosition : selected.position
        const rotation = carAvailable ? viewer.carRotation : selected.rotation
        targets.addTarget(position.x, position.y, position.z, rotation)
    }

    function moveSelectedTo(position, rotation) {
        targets.moveSelectedTo(position.x, position.y, position.z, rotation)
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 6

        StyledComboBox {
            objectName: "poseTargetSelector"
            Layout.fillWidth: true
            model: page.targets ? page.targets.targets : []
            textRole: "name"
            valueRole: "id"
            currentIndex: page.selectedIndex
            enabled: !page.running
            // A new list resets the combo's index, and a pick moves it: both
            // times it goes back on the model's selection.
            onModelChanged: currentIndex = Qt.binding(() => page.selectedIndex)
            onActivated: index => {
                page.targets.selectTarget(index)
                currentIndex = Qt.binding(() => page.selectedIndex)
            }
        }

        ThemeControls.ThemedButton {
            objectName: "addPoseTargetButton"
            Layout.preferredWidth: 38
            text: "+"
            enabled: !page.running && !!page.targets && page.targets.count < page.targets.maximumCount
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Add car pose")
            onClicked: page.addPose()
        }
    }

    TargetListActions {
        model: page.targets
        editable: !page.running
        objectNamePart: "PoseTarget"
        onFocusRequested: page.controller.focusSelectedPoseTarget()
    }

    TargetMoveRow {
        objectNamePart: "PoseTarget"
        cameraEnabled: !page.running && !!page.viewport
        carEnabled: !page.running && page.carAvailable
        onCameraRequested: page.moveSelectedTo(page.viewport.sceneCameraPosition, page.viewport.sceneCameraRotation)
        onCarRequested: page.moveSelectedTo(page.viewer.carPosition, page.viewer.carRotation)
    }

    TargetNameField {
        objectName: "poseTargetNameField"
        model: page.targets
        placeholderText: qsTr("Pose target name")
        enabled: !page.running
    }

    Vector3Settings {
        objectName: "poseTargetPositionSettings"
        title: qsTr("Target position")
        settings: page.selected
        running: page.running
        minimum: -10000000
        maximum: 10000000
        updateSetting: (key, value) => page.targets.setPositionComponent(page.targets.selectedIndex, key, value)
    }

    ColumnLayout {
        objectName: "poseTargetRotationSettings"
        Layout.fillWidth: true
        spacing: 4

        Label {
            text: qsTr("Target rotation (degrees)")
            font.weight: Font.Medium
        }

        Repeater {
            model: RecordListModel {
                roles: ({ rowLabel: "", settingKey: "", axis: "" })
                records: [
                    { rowLabel: qsTr("Yaw"), settingKey: "yawDegrees", axis: "yaw" },
                    { rowLabel: qsTr("Pitch"), settingKey: "pitchDegrees", axis: "pitch" },
                    { rowLabel: qsTr("Roll"), settingKey: "rollDegrees", axis: "roll" }
                ]
            }

            SettingTextField {
                id: rotationRow
                required property string rowLabel
                required property string settingKey
                required property string axis
                label: rowLabel
                value: SettingsMap.text(page.selected, settingKey)
                running: page.running
                integer: false
                decimals: 3
                dragStep: 1
                minimum: -10000000
                maximum: 10000000
                onEdited: value => page.targets.setRotationComponent(page.targets.selectedIndex, rotationRow.axis, value)
            }
        }
    }

    TimeWindowSettings {
        settings: page.settings
        updateSetting: page.updateSetting
        running: page.running
    }

    FormSlider {
        form: page
        key: "rotationWeightPercent"
        label: qsTr("Rotation weight (%)")
        sliderObjectName: "rotationWeightSlider"
        from: 0
        to: 100
        suffix: "%"
    }
}

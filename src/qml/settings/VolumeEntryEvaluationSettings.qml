import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quenwick.Viewer
import ".." as ThemeControls
import "SettingsMap.js" as SettingsMap

// The page of both volume targets. One selector lists every cuboid and every
// custom volume; picking a shape of the other kind switches the target. The
// page stays loaded across that switch, so all that differs follows
// `customActive` live.
ColumnLayout {
    id: page
    objectName: "volumeEntryEvaluationSettings"

    property var controller
    property var viewer
    property var viewport
    readonly property bool customActive: !!controller && controller.evaluationTargetId === "custom-volume-entry-time"
    readonly property var cuboids: controller ? controller.cuboidTargets : null
    readonly property var customVolumes: controller ? controller.customVolumeTargets : null
    readonly property var activeModel: customActive ? customVolumes : cuboids
    readonly property var selected: activeModel ? activeModel.selectedTarget : ({})
    readonly property var targetOptions: shapeOptions(cuboids ? cuboids.targets : [],
                                                      customVolumes ? customVolumes.targets : [])
    readonly property int selectedOptionIndex: !controller ? -1
        : customActive ? cuboids.count + customVolumes.selectedIndex : cuboids.selectedIndex

    readonly property bool running: controller ? controller.running : false
    readonly property bool drawing: controller ? controller.customVolumeDrawing : false
    readonly property bool editable: !running && !drawing
    readonly property bool carAvailable: !!viewer && viewer.loaded

    function shapeOptions(cuboidTargets, customTargets) {
        const options = []
        cuboidTargets.forEach((target, index) => options.push({ name: target.name, kind: "cuboid", index: index }))
        customTargets.forEach((target, index) => options.push({ name: target.name, kind: "custom", index: index }))
        return options
    }

    // A new model resets the combo's index, so both are set again together
    // once the current pass of the event loop is done.
    function synchronizeTargetSelector() {
        if (!controller)
            return
        selector.model = Qt.binding(() => page.targetOptions)
        selector.currentIndex = Qt.binding(() => page.selectedOptionIndex)
    }

    function selectShape(option) {
        if (option.kind === "custom") {
            customVolumes.selectTarget(option.index)
            controller.evaluationTargetId = "custom-volume-entry-time"
        } else {
            cuboids.selectTarget(option.index)
            controller.evaluationTargetId = "volume-entry-time"
        }
    }

    // The car when a map is loaded, else the selected shape's own place.
    function placementPoint() {
        if (carAvailable)
            return viewer.carPosition
        return selected.origin !== undefined ? selected.origin : selected.center
    }

    function moveSelectedTo(point) {
        activeModel.moveSelectedTo(point.x, point.y, point.z)
    }

    function axisOf(key) {
        return key.charAt(key.length - 1).toLowerCase()
    }

    Layout.fillWidth: true
    spacing: 8
    onControllerChanged: Qt.callLater(synchronizeTargetSelector)
    onTargetOptionsChanged: Qt.callLater(synchronizeTargetSelector)
    onSelectedOptionIndexChanged: Qt.callLater(synchronizeTargetSelector)

    RowLayout {
        Layout.fillWidth: true
        spacing: 6

        StyledComboBox {
            id: selector
            objectName: "shapeTargetSelector"
            Layout.fillWidth: true
            model: page.targetOptions
            textRole: "name"
            currentIndex: page.selectedOptionIndex
            enabled: page.editable
            onActivated: index => {
                page.selectShape(page.targetOptions[index])
                currentIndex = Qt.binding(() => page.selectedOptionIndex)
            }
        }

        ThemeControls.ThemedButton {
            id: addButton
            objectName: "addShapeTargetButton"
            Layout.preferredWidth: 38
            text: "+"
            enabled: page.editable && !!page.cuboids
                && (page.cuboids.count < page.cuboids.maximumCount
                    || page.customVolumes.count < page.customVolumes.maximumCount)
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Add shape target")
            onClicked: addMenu.popup(addButton, 0, addButton.height)

            Menu {
                id: addMenu
                objectName: "addShapeTargetMenu"

                ThemeControls.ThemedMenuItem {
                    text: qsTr("Cuboid")
                    enabled: !!page.cuboids && page.cuboids.count < page.cuboids.maximumCount
                    onTriggered: {
                        const point = page.placementPoint()
                        page.cuboids.addTarget(point.x, point.y, point.z)
                        page.controller.evaluationTargetId = "volume-entry-time"
                    }
                }

                ThemeControls.ThemedMenuItem {
                    text: qsTr("Polygon volume")
                    enabled: !!page.customVolumes && page.customVolumes.count < page.customVolumes.maximumCount
                    onTriggered: {
                        const point = page.placementPoint()
                        page.customVolumes.addTarget("xz", point.x, point.y, point.z)
                        page.controller.evaluationTargetId = "custom-volume-entry-time"
                    }
                }
            }
        }
    }

    TargetListActions {
        model: page.activeModel
        editable: page.editable
        objectNamePart: "ShapeTarget"
        onFocusRequested: {
            if (page.customActive)
                page.controller.focusSelectedCustomVolume()
            else
                page.controller.focusSelectedCuboid()
        }
    }

    TargetMoveRow {
        objectNamePart: "ShapeTarget"
        cameraEnabled: page.editable && !!page.viewport
        carEnabled: page.editable && page.carAvailable
        onCameraRequested: page.moveSelectedTo(page.viewport.sceneCameraPosition)
        onCarRequested: page.moveSelectedTo(page.viewer.carPosition)
    }

    TargetNameField {
        objectName: "shapeTargetNameField"
        model: page.activeModel
        placeholderText: qsTr("Target name")
        enabled: page.editable
    }

    ColumnLayout {
        objectName: "cuboidSection"
        Layout.fillWidth: true
        visible: !page.customActive
        spacing: 8

        Repeater {
            model: RecordListModel {
                roles: ({ groupTitle: "", groupName: "", prefix: "", lowest: 0 })
                records: [
                    { groupTitle: qsTr("Center"), groupName: "cuboidCenterSettings", prefix: "center",
                      lowest: -Number.MAX_VALUE },
                    { groupTitle: qsTr("Size"), groupName: "cuboidSizeSettings", prefix: "size", lowest: 0.001 }
                ]
            }

            Vector3Settings {
                id: vectorGroup
                required property string groupTitle
                required property string groupName
                required property string prefix
                required property real lowest
                objectName: groupName
                title: groupTitle
                settings: page.selected
                running: page.running
                xKey: prefix + "X"
                yKey: prefix + "Y"
                zKey: prefix + "Z"
                decimals: 2
                minimum: lowest
                updateSetting: (key, value) => {
                    const axis = page.axisOf(key)
                    if (vectorGroup.prefix === "center")
                        page.cuboids.setCenterComponent(page.cuboids.selectedIndex, axis, value)
                    else
                        page.cuboids.setSizeComponent(page.cuboids.selectedIndex, axis, value)
                }
            }
        }
    }

    CustomVolumeSection {
        Layout.fillWidth: true
        visible: page.customActive
        controller: page.controller
        model: page.customVolumes
        selected: page.customActive ? page.selected : ({})
        locked: !page.editable
        drawingEnabled: !page.running && page.carAvailable
    }

    Label {
        Layout.fillWidth: true
        text: page.customActive ? qsTr("Active custom-volume search target") : qsTr("Active cuboid search target")
        color: ThemeControls.AppTheme.success
        font.pixelSize: 11
        font.weight: Font.Medium
    }
}

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quenwick.Viewer
import ".." as ThemeControls
import "SettingsMap.js" as SettingsMap

// The custom volume's drawing plane, origin, depth, drawing mode and vertex
// list. Every call goes to the custom-volume model's selected volume.
ColumnLayout {
    id: section

    property var controller
    property var model
    property var selected: ({})
    // A search runs or a polygon is being drawn.
    property bool locked: false
    // No search runs and a map is loaded.
    property bool drawingEnabled: false

    readonly property bool drawing: controller ? controller.customVolumeDrawing : false
    readonly property int volumeIndex: model ? model.selectedIndex : -1
    readonly property int vertexCount: selected.vertexCount !== undefined ? selected.vertexCount : 0

    spacing: 8

    SettingCombo {
        objectName: "customVolumePlaneSetting"
        label: qsTr("Drawing plane")
        value: section.selected.plane !== undefined ? section.selected.plane : "xz"
        running: section.locked
        options: [
            { label: qsTr("Horizontal (XZ)"), value: "xz" },
            { label: qsTr("Vertical (XY)"), value: "xy" },
            { label: qsTr("Vertical (YZ)"), value: "yz" }
        ]
        onSelected: value => section.model.setPlane(section.volumeIndex, value)
    }

    Vector3Settings {
        objectName: "customVolumeOriginSettings"
        title: qsTr("Plane origin")
        settings: section.selected
        running: section.locked
        xKey: "originX"
        yKey: "originY"
        zKey: "originZ"
        decimals: 2
        minimum: -10000000
        maximum: 10000000
        updateSetting: (key, value) => section.model.setOriginComponent(
            section.volumeIndex, key.charAt(key.length - 1).toLowerCase(), value)
    }

    SettingTextField {
        objectName: "customVolumeDepthSetting"
        fieldObjectName: "customVolumeDepthField"
        label: qsTr("Extrusion depth")
        value: SettingsMap.text(section.selected, "depth")
        running: section.locked
        integer: false
        decimals: 2
        dragStep: 0.1
        minimum: 0.001
        maximum: 10000000
        onEdited: value => section.model.setDepth(section.volumeIndex, value)
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 6

        ThemeControls.ThemedButton {
            objectName: "drawCustomVolumeButton"
            Layout.fillWidth: true
            text: section.drawing ? qsTr("Finish polygon") : qsTr("Draw polygon")
            highlighted: section.drawing
            enabled: section.drawingEnabled && (!section.drawing || section.selected.valid === true)
            onClicked: {
                if (section.drawing)
                    section.controller.finishCustomVolumeDrawing()
                else
                    section.controller.beginCustomVolumeDrawing()
            }
        }

        ThemeControls.ThemedButton {
            objectName: "cancelCustomVolumeDrawingButton"
            visible: section.drawing
            text: qsTr("Cancel")
            onClicked: section.controller.cancelCustomVolumeDrawing()
        }
    }

    Label {
        objectName: "customVolumeDrawingStatus"
        Layout.fillWidth: true
        visible: section.drawing
        text: section.vertexCount < 3 ? qsTr("%1 of 3 minimum vertices").arg(section.vertexCount)
                                      : qsTr("%1 vertices").arg(section.vertexCount)
        color: section.selected.valid === true ? ThemeControls.AppTheme.success : ThemeControls.AppTheme.warning
        font.pixelSize: 11
    }

    Label {
        Layout.fillWidth: true
        text: qsTr("Polygon vertices")
        font.weight: Font.Medium
    }

    Repeater {
        // A vertex's row is its index in the polygon.
        model: RecordListModel {
            roles: ({ u: "", v: "" })
            records: section.selected.vertices !== undefined ? section.selected.vertices : []
        }

        RowLayout {
            id: vertexRow

            required property int index
            required property string u
            required property string v

            Layout.fillWidth: true
            spacing: 6

            Label {
                Layout.preferredWidth: 20
                horizontalAlignment: Text.AlignHCenter
                text: vertexRow.index + 1
                color: ThemeControls.AppTheme.textMuted
            }

            Repeater {
                model: ["u", "v"]

                ScrubNumberField {
                    required property string modelData
                    objectName: "customVolumeVertex" + modelData.toUpperCase() + "Field_" + vertexRow.index
                    Layout.fillWidth: true
                    scrubLabel: modelData.toUpperCase()
                    value: modelData === "u" ? vertexRow.u : vertexRow.v
                    liveScrub: false
                    integer: false
                    decimals: 2
                    dragStep: 0.1
                    minimum: -10000000
                    maximum: 10000000
                    enabled: !section.locked
                    onEdited: value => section.model.setVertex(section.volumeIndex, vertexRow.index, modelData, value)
                }
            }

            ThemeControls.ThemedToolButton {
                text: "x"
                enabled: !section.locked && section.vertexCount > 3
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Remove vertex")
                onClicked: section.model.removeVertex(section.volumeIndex, vertexRow.index)
            }
        }
    }
}

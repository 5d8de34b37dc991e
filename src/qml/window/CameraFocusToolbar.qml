import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ".." as Ui

// The row of camera buttons under the header: free flight, orbit, the car's
// three race cameras and the last focused target.
Rectangle {
    id: toolbar
    objectName: "cameraFocusToolbar"

    required property var viewer
    required property var viewport
    // The viewport's input area: camera and driving keys act at once after a click.
    property Item inputFocus: null

    readonly property bool presetsEnabled: viewer.runCount > 0 && viewer.carCameraAvailable

    function presetHighlighted(preset) {
        return presetsEnabled && viewport.carCameraActive && viewer.cameraPreset === preset
    }

    function choosePreset(preset) {
        viewer.cameraPreset = preset
        viewport.focusCurrentCar()
        returnFocus()
    }

    function returnFocus() {
        if (inputFocus)
            inputFocus.forceActiveFocus()
    }

    width: cameraFocusControls.implicitWidth + 12
    height: 42
    radius: 6
    color: Ui.AppTheme.viewerOverlay
    border.width: 1
    border.color: Ui.AppTheme.viewerOverlayBorder

    component CameraButton: Ui.ThemedButton {
        property string toolTipText
        property real minimumWidth: 0
        Layout.preferredHeight: 32
        Layout.preferredWidth: Math.max(minimumWidth, implicitWidth)
        ToolTip.visible: hovered
        ToolTip.delay: 350
        ToolTip.text: toolTipText
    }

    RowLayout {
        id: cameraFocusControls
        objectName: "cameraFocusControls"
        anchors.centerIn: parent
        spacing: 4

        CameraButton {
            objectName: "freeCameraButton"
            text: qsTr("Free")
            minimumWidth: 58
            highlighted: toolbar.viewport.freeCamera
            Accessible.name: qsTr("Free camera")
            toolTipText: qsTr("Free camera")
            onClicked: {
                toolbar.viewport.enableFreeCamera()
                toolbar.returnFocus()
            }
        }

        CameraButton {
            objectName: "orbitalCameraButton"
            text: qsTr("Orbital")
            minimumWidth: 70
            enabled: toolbar.viewer.runCount > 0
            highlighted: enabled && toolbar.viewport.orbitalCamera
            Accessible.name: qsTr("Orbital camera")
            toolTipText: qsTr("Orbit around the car with drag and wheel")
            onClicked: {
                toolbar.viewport.enableOrbitalCamera()
                toolbar.returnFocus()
            }
        }

        CameraButton {
            objectName: "focusCarButton"
            text: qsTr("Far")
            minimumWidth: 52
            enabled: toolbar.presetsEnabled
            highlighted: toolbar.presetHighlighted(1)
            Accessible.name: qsTr("Far car camera")
            toolTipText: qsTr("Far car camera (1)")
            onClicked: toolbar.choosePreset(1)
        }

        CameraButton {
            objectName: "nearCameraButton"
            text: qsTr("Near")
            minimumWidth: 60
            enabled: toolbar.presetsEnabled
            highlighted: toolbar.presetHighlighted(2)
            Accessible.name: qsTr("Near car camera")
            toolTipText: qsTr("Near car camera (2)")
            onClicked: toolbar.choosePreset(2)
        }

        CameraButton {
            objectName: "internalCameraButton"
            text: qsTr("Internal")
            minimumWidth: 82
            enabled: toolbar.presetsEnabled
            highlighted: toolbar.presetHighlighted(3)
            Accessible.name: qsTr("Internal car camera")
            toolTipText: qsTr("Internal car camera (3)")
            onClicked: toolbar.choosePreset(3)
        }

        CameraButton {
            objectName: "focusObjectButton"
            text: qsTr("Target")
            Layout.preferredWidth: 64
            enabled: toolbar.viewport.hasObjectFocus
            highlighted: !toolbar.viewport.freeCamera && toolbar.viewport.cuboidFocused
            Accessible.name: qsTr("Focus selected target")
            toolTipText: qsTr("Focus selected target")
            onClicked: {
                toolbar.viewport.focusLastObject()
                toolbar.returnFocus()
            }
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ".." as Ui

// The row of camera buttons under the header: free flight, orbit, the car's
// three race cameras and the last focused target.
Rectangle {
    id: toolbar
    objectName: "cameraFocusToolbar"

    required property QtObject viewer
    required property QtObject viewport
    // The viewport's input area: camera and driving keys act at once after a click.
    property Item inputFocus: null

    readonly property bool presetsEnabled: viewer.runCount > 0 && viewer.carCameraAvailable
    readonly property string presetsUnavailableReason: viewer.runCount === 0
        ? qsTr("Needs a run: a base input script, a search result or a manual drive.")
        : qsTr("This map's environment has no race cameras.")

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

    // A disabled button sees no hover, so the frame tells which one the
    // pointer is over and why it cannot act.
    HoverHandler { id: frameHover }
    readonly property Item hoveredButton: frameHover.hovered
        ? cameraFocusControls.childAt(frameHover.point.position.x - cameraFocusControls.x,
                                      frameHover.point.position.y - cameraFocusControls.y)
        : null
    ToolTip {
        objectName: "cameraUnavailableToolTip"
        parent: toolbar.hoveredButton || toolbar
        visible: toolbar.hoveredButton !== null && !toolbar.hoveredButton.enabled
                 && toolbar.hoveredButton.unavailableReason !== ""
        delay: 350
        text: visible ? toolbar.hoveredButton.toolTipText + ": " + toolbar.hoveredButton.unavailableReason : ""
    }

    RowLayout {
        id: cameraFocusControls
        objectName: "cameraFocusControls"
        anchors.centerIn: parent
        spacing: 4

        CameraFocusButton {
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

        CameraFocusButton {
            objectName: "orbitalCameraButton"
            text: qsTr("Orbital")
            minimumWidth: 70
            enabled: toolbar.viewer.runCount > 0
            highlighted: enabled && toolbar.viewport.orbitalCamera
            Accessible.name: qsTr("Orbital camera")
            toolTipText: qsTr("Orbit around the car with drag and wheel")
            unavailableReason: toolbar.presetsUnavailableReason
            onClicked: {
                toolbar.viewport.enableOrbitalCamera()
                toolbar.returnFocus()
            }
        }

        CameraFocusButton {
            objectName: "focusCarButton"
            text: qsTr("Far")
            minimumWidth: 52
            enabled: toolbar.presetsEnabled
            highlighted: toolbar.presetHighlighted(1)
            Accessible.name: qsTr("Far car camera")
            toolTipText: qsTr("Far car camera (1)")
            unavailableReason: toolbar.presetsUnavailableReason
            onClicked: toolbar.choosePreset(1)
        }

        CameraFocusButton {
            objectName: "nearCameraButton"
            text: qsTr("Near")
            minimumWidth: 60
            enabled: toolbar.presetsEnabled
            highlighted: toolbar.presetHighlighted(2)
            Accessible.name: qsTr("Near car camera")
            toolTipText: qsTr("Near car camera (2)")
            unavailableReason: toolbar.presetsUnavailableReason
            onClicked: toolbar.choosePreset(2)
        }

        CameraFocusButton {
            objectName: "internalCameraButton"
            text: qsTr("Internal")
            minimumWidth: 82
            enabled: toolbar.presetsEnabled
            highlighted: toolbar.presetHighlighted(3)
            Accessible.name: qsTr("Internal car camera")
            toolTipText: qsTr("Internal car camera (3)")
            unavailableReason: toolbar.presetsUnavailableReason
            onClicked: toolbar.choosePreset(3)
        }

        CameraFocusButton {
            objectName: "focusObjectButton"
            text: qsTr("Target")
            Layout.preferredWidth: 64
            enabled: toolbar.viewport.hasObjectFocus
            highlighted: !toolbar.viewport.freeCamera && toolbar.viewport.cuboidFocused
            Accessible.name: qsTr("Focus selected target")
            toolTipText: qsTr("Focus selected target")
            unavailableReason: qsTr("Select or edit a target first.")
            onClicked: {
                toolbar.viewport.focusLastObject()
                toolbar.returnFocus()
            }
        }
    }
}

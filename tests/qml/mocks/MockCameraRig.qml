import QtQuick

// The viewport's camera rig as the overlays see it; focus calls are recorded.
QtObject {
    property var viewer: null
    property real orbitYaw: 0
    property real orbitPitch: 0
    property real orbitDistance: 10
    property bool freeCamera: true
    property bool orbitalCamera: false
    property bool hasObjectFocus: false
    property bool cuboidFocused: false
    property bool carCameraActive: false
    property bool exportingWhiteboardImage: false
    property vector3d sceneCameraPosition: Qt.vector3d(1.5, 2, 3)
    property int focusCurrentCarCalls: 0

    function focusCurrentCar() {
        focusCurrentCarCalls += 1
        freeCamera = false
    }

    function renderTelemetry(script) {
        return viewer.renderTelemetry(script, sceneCameraPosition)
    }
}

import QtQuick

// The race viewport's camera state and operations that the whiteboard's
// views use, and the item it renders into; calls are recorded.
QtObject {
    property real orbitYaw: 30
    property real orbitPitch: -20
    property real orbitDistance: 20
    property real cameraFieldOfView: 55
    property vector3d cameraTarget: Qt.vector3d(1, 2, 3)
    property vector3d cameraPosition: Qt.vector3d(1, 8, 21)
    property vector3d cameraForward: Qt.vector3d(-0.5, -0.3, -0.8)
    property real clipNear: 0.1
    property bool freeCamera: false
    property bool orbitalCamera: true
    property bool hasObjectFocus: false
    property bool cuboidFocused: false
    property vector3d cuboidFocusCenter: Qt.vector3d(0, 0, 0)

    // The render target: its size and a grab that delivers, refuses or never answers.
    property real width: 1024
    property real height: 628
    property string grabBehaviour: "deliver"
    property var pendingGrab: null

    property var calls: []

    function record(name) { calls = calls.concat([name]) }
    function releaseFreeMovement() { record("releaseFreeMovement") }
    function beginViewRotation() { record("beginViewRotation") }
    function enableFreeCamera() { record("enableFreeCamera"); freeCamera = true }

    function grabToImage(callback) {
        record("grabToImage")
        if (grabBehaviour === "refuse")
            return false
        if (grabBehaviour === "deliver")
            Qt.callLater(() => callback({ image: "grabbed" }))
        else
            pendingGrab = callback
        return true
    }
}

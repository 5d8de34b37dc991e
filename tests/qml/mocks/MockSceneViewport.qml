import QtQuick

// The main window's scene viewport as the target pages see it.
QtObject {
    property vector3d sceneCameraPosition: Qt.vector3d(-8, 20, 15)
    property quaternion sceneCameraRotation: Qt.quaternion(0.9238795, -0.3826834, 0, 0)
}

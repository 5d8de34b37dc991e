import QtQuick

// The race viewer's members that the target pages read.
QtObject {
    property bool loaded: false
    property vector3d carPosition: Qt.vector3d(12, 3, -40)
    property quaternion carRotation: Qt.quaternion(0.7071068, 0, 0.7071068, 0)
}

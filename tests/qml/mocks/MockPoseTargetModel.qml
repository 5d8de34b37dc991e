import QtQuick

MockTargetModel {
    id: model

    namePrefix: "Car pose"
    maximumCount: 256
    targets: [pose("pose-0", "Car pose 1", Qt.vector3d(0, 0, 0), Qt.quaternion(1, 0, 0, 0))]

    function pose(id, name, position, rotation) {
        return {
            id: id, name: name, kind: "pose", position: position, rotation: rotation,
            x: String(position.x), y: String(position.y), z: String(position.z),
            yawDegrees: "0", pitchDegrees: "0", rollDegrees: "0"
        }
    }

    function addTarget(x, y, z, rotation) {
        record("addTarget", arguments)
        if (!editingEnabled || targets.length >= maximumCount)
            return -1
        return append(pose("", "", Qt.vector3d(x, y, z), rotation))
    }

    function setPositionComponent(index, axis, value) {
        record("setPositionComponent", arguments)
        const number = acceptedNumber(value)
        if (!editingEnabled || !inRange(index) || ["x", "y", "z"].indexOf(axis) < 0 || number === null)
            return false
        const changes = {}
        changes[axis] = String(number)
        replaced(index, changes)
        return true
    }

    // Angles wrap into [-180, 180), as the model stores them.
    function setRotationComponent(index, axis, value) {
        record("setRotationComponent", arguments)
        const number = acceptedNumber(value)
        if (!editingEnabled || !inRange(index) || ["yaw", "pitch", "roll"].indexOf(axis) < 0 || number === null)
            return false
        const changes = {}
        changes[axis + "Degrees"] = String(((number + 180) % 360 + 360) % 360 - 180)
        replaced(index, changes)
        return true
    }

    function moveSelectedTo(x, y, z, rotation) {
        record("moveSelectedTo", arguments)
        if (!editingEnabled || !inRange(selectedIndex))
            return false
        replaced(selectedIndex, pose(selectedTarget.id, selectedTarget.name, Qt.vector3d(x, y, z), rotation))
        return true
    }
}

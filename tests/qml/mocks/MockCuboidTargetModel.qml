import QtQuick

MockTargetModel {
    id: model

    namePrefix: "Cuboid"
    maximumCount: 512
    targets: [cuboid("Cuboid 1", Qt.vector3d(0, 0, 0), Qt.vector3d(10, 10, 10))]

    function cuboid(name, center, size) {
        return {
            name: name, center: center, size: size,
            centerX: String(center.x), centerY: String(center.y), centerZ: String(center.z),
            sizeX: String(size.x), sizeY: String(size.y), sizeZ: String(size.z)
        }
    }

    function addTarget(x, y, z) {
        record("addTarget", arguments)
        if (!editingEnabled || targets.length >= maximumCount)
            return -1
        return append(cuboid("", Qt.vector3d(x, y, z), Qt.vector3d(10, 10, 10)))
    }

    function setComponent(index, prefix, axis, value, minimum) {
        const number = acceptedNumber(value)
        if (!editingEnabled || !inRange(index) || number === null || number < minimum)
            return false
        const changes = {}
        changes[prefix + axis.toUpperCase()] = String(number)
        replaced(index, changes)
        return true
    }

    function setCenterComponent(index, axis, value) {
        record("setCenterComponent", arguments)
        return setComponent(index, "center", axis, value, -Number.MAX_VALUE)
    }

    function setSizeComponent(index, axis, value) {
        record("setSizeComponent", arguments)
        return setComponent(index, "size", axis, value, 0.001)
    }

    function moveSelectedTo(x, y, z) {
        record("moveSelectedTo", arguments)
        if (!editingEnabled || !inRange(selectedIndex))
            return false
        replaced(selectedIndex, cuboid(selectedTarget.name, Qt.vector3d(x, y, z), selectedTarget.size))
        return true
    }
}

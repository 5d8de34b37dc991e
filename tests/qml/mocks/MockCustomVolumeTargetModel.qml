import QtQuick

MockTargetModel {
    id: model

    property bool drawing: false
    property var pointsBeforeDrawing: []

    namePrefix: "Custom volume"
    maximumCount: 256
    targets: [volume("Custom volume 1", "xz", Qt.vector3d(0, 0, 0), "5", [[-5, -5], [5, -5], [0, 5]])]

    // A polygon is valid here when it has three vertices and an area; the
    // real model checks far more, the pages only read the verdict.
    function volume(name, plane, origin, depth, points) {
        let twiceArea = 0
        points.forEach((point, index) => {
            const next = points[(index + 1) % points.length]
            twiceArea += point[0] * next[1] - next[0] * point[1]
        })
        return {
            name: name, kind: "custom", plane: plane, origin: origin, depth: depth, points: points,
            originX: String(origin.x), originY: String(origin.y), originZ: String(origin.z),
            vertices: points.map((point, index) => ({ index: index, u: String(point[0]), v: String(point[1]) })),
            vertexCount: points.length,
            valid: points.length >= 3 && Math.abs(twiceArea) > 1e-8
        }
    }

    function changedVolume(index, changes) {
        const target = Object.assign({}, targets[index], changes)
        const records = targets.slice()
        records[index] = volume(target.name, target.plane, target.origin, target.depth, target.points)
        records[index].id = target.id
        publish(records, selectedIndex)
    }

    function editable(index) {
        return editingEnabled && !drawing && inRange(index)
    }

    function addTarget(plane, x, y, z) {
        record("addTarget", arguments)
        if (!editingEnabled || drawing || targets.length >= maximumCount)
            return -1
        return append(volume("", plane, Qt.vector3d(x, y, z), "5", [[-5, -5], [5, -5], [0, 5]]))
    }

    function setPlane(index, plane) {
        record("setPlane", arguments)
        if (!editable(index) || ["xy", "xz", "yz"].indexOf(plane) < 0 || plane === targets[index].plane)
            return false
        changedVolume(index, { plane: plane })
        return true
    }

    function setOriginComponent(index, axis, value) {
        record("setOriginComponent", arguments)
        const number = acceptedNumber(value)
        if (!editable(index) || number === null)
            return false
        const origin = targets[index].origin
        const components = { x: origin.x, y: origin.y, z: origin.z }
        components[axis] = number
        changedVolume(index, { origin: Qt.vector3d(components.x, components.y, components.z) })
        return true
    }

    function setDepth(index, value) {
        record("setDepth", arguments)
        const number = acceptedNumber(value)
        if (!editable(index) || number === null || number < 0.001)
            return false
        changedVolume(index, { depth: String(number) })
        return true
    }

    function setVertex(index, vertexIndex, axis, value) {
        record("setVertex", arguments)
        const number = acceptedNumber(value)
        if (!editable(index) || number === null)
            return false
        const points = targets[index].points.map(point => point.slice())
        points[vertexIndex][axis === "u" ? 0 : 1] = number
        if (!volume("", "xz", Qt.vector3d(0, 0, 0), "1", points).valid)
            return false
        changedVolume(index, { points: points })
        return true
    }

    function removeVertex(index, vertexIndex) {
        record("removeVertex", arguments)
        if (!editable(index) || targets[index].points.length < 4)
            return false
        const points = targets[index].points.filter((point, position) => position !== vertexIndex)
        if (!volume("", "xz", Qt.vector3d(0, 0, 0), "1", points).valid)
            return false
        changedVolume(index, { points: points })
        return true
    }

    function addVertexWorld(x, y, z) {
        record("addVertexWorld", arguments)
        if (!editingEnabled || !drawing)
            return false
        const origin = selectedTarget.origin
        changedVolume(selectedIndex, { points: selectedTarget.points.concat([[x - origin.x, z - origin.z]]) })
        return true
    }

    // Drawing starts from an empty polygon and either keeps what was drawn or
    // puts the old vertices back.
    function startDrawing() {
        pointsBeforeDrawing = selectedTarget.points
        drawing = true
        changedVolume(selectedIndex, { points: [] })
    }

    function endDrawing(keep) {
        if (!drawing)
            return
        drawing = false
        if (!keep)
            changedVolume(selectedIndex, { points: pointsBeforeDrawing })
    }

    function moveSelectedTo(x, y, z) {
        record("moveSelectedTo", arguments)
        if (!editable(selectedIndex))
            return false
        changedVolume(selectedIndex, { origin: Qt.vector3d(x, y, z) })
        return true
    }
}

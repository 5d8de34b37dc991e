.pragma library
.import "ManualDriveKeys.js" as DriveKeys

// The camera rig's arithmetic, shared by the viewport and its tests. Angles
// are degrees; the forward vector is that of a node rotated by pitch about x,
// then yaw about y, looking along its local -z.

function radians(degrees) {
    return degrees * Math.PI / 180
}

function clamp(value, low, high) {
    return Math.min(high, Math.max(low, value))
}

function orbitForward(yawDegrees, pitchDegrees) {
    const yaw = radians(yawDegrees)
    const pitch = radians(pitchDegrees)
    return Qt.vector3d(-Math.sin(yaw) * Math.cos(pitch), Math.sin(pitch), -Math.cos(yaw) * Math.cos(pitch))
}

function orbitRight(yawDegrees) {
    const yaw = radians(yawDegrees)
    return Qt.vector3d(Math.cos(yaw), 0, -Math.sin(yaw))
}

// The unit vector from one point to another, or null when they coincide.
function direction(from, to) {
    const delta = to.minus(from)
    const length = delta.length()
    return length > 0.000001 ? delta.times(1 / length) : null
}

// The sum of the held flight directions in world space, before scaling.
function flightVector(yawDegrees, pitchDegrees, held) {
    const forward = orbitForward(yawDegrees, pitchDegrees)
    const right = orbitRight(yawDegrees)
    let x = 0
    let y = 0
    let z = 0
    if (held.forward) { x += forward.x; y += forward.y; z += forward.z }
    if (held.backward) { x -= forward.x; y -= forward.y; z -= forward.z }
    if (held.right) { x += right.x; z += right.z }
    if (held.left) { x -= right.x; z -= right.z }
    if (held.up)
        y += 1
    if (held.down)
        y -= 1
    return Qt.vector3d(x, y, z)
}

function flightSpeed(elapsedSeconds) {
    return Math.min(360, 9 + Math.max(0, elapsedSeconds) * 30)
}

function zoomedDistance(distance, wheelDeltaY) {
    return clamp(distance * Math.exp(-wheelDeltaY / 1200), 3, 1000)
}

function cuboidFocusDistance(size) {
    return clamp(Math.max(size.x, size.y, size.z) * 2.4, 3, 1000)
}

// The free camera flies on the manual-drive keys, with E and C for up and down.
function movementForKey(key) {
    const control = DriveKeys.controlForKey(key)
    if (control === "accelerate")
        return "forward"
    if (control === "brake")
        return "backward"
    if (control !== "")
        return control
    if (key === Qt.Key_E)
        return "up"
    if (key === Qt.Key_C)
        return "down"
    return ""
}

// The car camera preset of a key, 0 for the free camera key 7, -1 otherwise.
function presetForKey(key) {
    switch (key) {
    case Qt.Key_1:
        return 1
    case Qt.Key_2:
        return 2
    case Qt.Key_3:
        return 3
    case Qt.Key_7:
        return 0
    }
    return -1
}

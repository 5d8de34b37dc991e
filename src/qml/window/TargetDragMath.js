.pragma library

// The arithmetic of dragging target handles in the viewport, shared by the
// viewport and its tests. A pointer step (dx, dy) in view pixels becomes the
// world step dx * right - dy * up of the orbit camera, scaled so that one
// pixel is about one pixel's worth of world at the orbit distance.

function worldUnitsPerPixel(orbitDistance, viewWidth, viewHeight) {
    return orbitDistance / Math.max(200, Math.min(viewWidth, viewHeight))
}

// The component of the world step on "x", "y" or (any other axis) "z".
function axisStep(axis, dx, dy, camera) {
    const scale = worldUnitsPerPixel(camera.orbitDistance, camera.width, camera.height)
    const yaw = camera.orbitYaw * Math.PI / 180
    const pitch = camera.orbitPitch * Math.PI / 180
    if (axis === "x")
        return (dx * Math.cos(yaw) - dy * Math.sin(yaw) * Math.sin(pitch)) * scale
    if (axis === "y")
        return -dy * Math.cos(pitch) * scale
    return (-dx * Math.sin(yaw) - dy * Math.cos(yaw) * Math.sin(pitch)) * scale
}

// A translation of `amount` along one axis, as [x, y, z].
function translationAlong(axis, amount) {
    if (axis === "x")
        return [amount, 0, 0]
    if (axis === "y")
        return [0, amount, 0]
    return [0, 0, amount]
}

// The world axis a custom volume's depth grows along.
function planeNormalAxis(plane) {
    if (plane === "xy")
        return "z"
    if (plane === "yz")
        return "x"
    return "y"
}

// Degrees a pose turns for a pointer step on its rotation handle.
function poseRotationDegrees(axis, dx, dy) {
    if (axis === "yaw")
        return 0.5 * dx
    if (axis === "pitch")
        return -0.5 * dy
    return 0.35 * (dx - dy)
}

// Where the ray from `near` through `far` meets the plane through `origin`;
// the origin itself when the ray runs parallel to the plane. The point may lie
// behind the camera.
function planeIntersection(plane, origin, near, far) {
    const axis = planeNormalAxis(plane)
    const direction = far.minus(near)
    const numerator = origin[axis] - near[axis]
    const denominator = direction[axis]
    if (Math.abs(denominator) < 0.000001)
        return origin
    return near.plus(direction.times(numerator / denominator))
}

import QtQuick
import QtTest
import "qrc:/qt-project.org/imports/Quenwick/window/TargetDragMath.js" as Drag

// The arithmetic of dragging target handles: pointer steps to world steps,
// rotation degrees, and where a pointer ray meets a custom volume's plane.
Item {
    QuenwickTestCase {
        name: "TargetDragMath"

        function camera(yaw, pitch, distance, width, height) {
            return { orbitYaw: yaw, orbitPitch: pitch, orbitDistance: distance, width: width, height: height }
        }

        function near(actual, expected, label) {
            verify(Math.abs(actual - expected) <= 1e-9, label + ": " + actual + " != " + expected)
        }

        function test_pixelScale_data() {
            return [
                { tag: "the default orbit in 800 x 600", distance: 38, width: 800, height: 600, expected: 38 / 600 },
                { tag: "a tall view uses its width", distance: 38, width: 300, height: 900, expected: 38 / 300 },
                { tag: "below 200 pixels the divisor stays 200", distance: 50, width: 120, height: 90, expected: 50 / 200 }
            ]
        }

        function test_pixelScale(data) {
            near(Drag.worldUnitsPerPixel(data.distance, data.width, data.height), data.expected, data.tag)
        }

        // The step is dx * right - dy * up of the orbit camera, one axis at a time.
        function test_axisStepFollowsTheCameraAxes_data() {
            return [
                { tag: "level, facing -z: right is +x", yaw: 0, pitch: 0, dx: 10, dy: 0, expected: [10, 0, 0] },
                { tag: "level, up is +y", yaw: 0, pitch: 0, dx: 0, dy: -10, expected: [0, 10, 0] },
                { tag: "turned 90 degrees: right is -z", yaw: 90, pitch: 0, dx: 10, dy: 0, expected: [0, 0, -10] },
                { tag: "looking down 30 degrees", yaw: 0, pitch: -30, dx: 0, dy: -10,
                  expected: [0, 10 * Math.cos(Math.PI / 6), -10 * Math.sin(Math.PI / 6)] }
            ]
        }

        function test_axisStepFollowsTheCameraAxes(data) {
            const view = camera(data.yaw, data.pitch, 600, 800, 600)
            const axes = ["x", "y", "z"]
            for (let axis = 0; axis < 3; ++axis)
                verify(Math.abs(Drag.axisStep(axes[axis], data.dx, data.dy, view) - data.expected[axis]) < 1e-9,
                       data.tag + " on " + axes[axis])
        }

        function test_anyOtherAxisCountsAsZ() {
            const view = camera(35, -20, 38, 800, 600)
            compare(Drag.axisStep("w", 7, -3, view), Drag.axisStep("z", 7, -3, view))
            compare(Drag.translationAlong("w", 2), [0, 0, 2])
            compare(Drag.translationAlong("y", 2), [0, 2, 0])
        }

        function test_poseRotation_data() {
            return [
                { tag: "yaw: 10 px right adds 5", axis: "yaw", dx: 10, dy: 0, expected: 5 },
                { tag: "pitch: 10 px down subtracts 5", axis: "pitch", dx: 0, dy: 10, expected: -5 },
                { tag: "roll: 10 px right adds 3.5", axis: "roll", dx: 10, dy: 0, expected: 3.5 },
                { tag: "roll: 10 px down subtracts 3.5", axis: "roll", dx: 0, dy: 10, expected: -3.5 }
            ]
        }

        function test_poseRotation(data) {
            near(Drag.poseRotationDegrees(data.axis, data.dx, data.dy), data.expected, data.tag)
        }

        function test_depthGrowsAlongThePlaneNormal() {
            compare(Drag.planeNormalAxis("xy"), "z")
            compare(Drag.planeNormalAxis("yz"), "x")
            compare(Drag.planeNormalAxis("xz"), "y")
        }

        function test_planeIntersection_data() {
            return [
                { tag: "a ray down onto xz", plane: "xz", origin: Qt.vector3d(0, 2, 0), near: Qt.vector3d(3, 10, 4),
                  far: Qt.vector3d(3, 9, 4), expected: Qt.vector3d(3, 2, 4) },
                { tag: "a slanted ray onto xy", plane: "xy", origin: Qt.vector3d(0, 0, -5), near: Qt.vector3d(0, 0, 0),
                  far: Qt.vector3d(1, 2, -1), expected: Qt.vector3d(5, 10, -5) },
                { tag: "onto yz", plane: "yz", origin: Qt.vector3d(4, 0, 0), near: Qt.vector3d(0, 1, 1),
                  far: Qt.vector3d(2, 1, 2), expected: Qt.vector3d(4, 1, 3) },
                { tag: "a plane behind the camera still gives its point", plane: "xz", origin: Qt.vector3d(0, 5, 0),
                  near: Qt.vector3d(0, 0, 0), far: Qt.vector3d(1, -1, 0), expected: Qt.vector3d(-5, 5, 0) },
                { tag: "a ray parallel to the plane gives the origin", plane: "xz", origin: Qt.vector3d(1, 2, 3),
                  near: Qt.vector3d(0, 0, 0), far: Qt.vector3d(1, 0, 1), expected: Qt.vector3d(1, 2, 3) }
            ]
        }

        function test_planeIntersection(data) {
            compare(Drag.planeIntersection(data.plane, data.origin, data.near, data.far), data.expected)
        }
    }
}

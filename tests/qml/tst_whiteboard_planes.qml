import QtQuick
import QtTest
import Quenwick
import "mocks"
import "TestSupport.js" as TestSupport

// The whiteboard's planes in the 3D scene: which boards are drawn, where
// their planes stand, finding a plane under a point, and what a user sees.
// A window test: Qt Quick 3D renders under Xvfb with software GL.
Item {
    id: scene
    width: 400
    height: 300

    Component {
        id: mockModel
        MockWhiteboardModel {}
    }
    Component {
        id: planesComponent
        WhiteboardPlanes {
            anchors.fill: parent
            cameraTarget: Qt.vector3d(0, 0, 0)
            cameraPosition: Qt.vector3d(0, 0, 20)
            freeCamera: false
            orbitYaw: 0
            orbitPitch: 0
            orbitDistance: 20
        }
    }

    QuenwickTestCase {
        name: "WhiteboardPlanes"

        // A board whose camera is the scene's and whose plane faces it at the origin.
        function board(model, name, isCurrentMap, extra) {
            return model.board(name, isCurrentMap, Object.assign({
                projection: "perspective-vertical", fieldOfView: 55, planeDistance: 5,
                canvasWidth: 400, canvasHeight: 248, targetX: 0, targetY: 0, targetZ: 0, yaw: 0, pitch: 0,
                distance: 20, planeX: 0, planeY: 0, planeZ: 0, planeWidth: 10, planeHeight: 6,
                items: [model.item("rectangle", 0.1, 0.1, 0.8, 0.8, { color: "#ff785a", strokeWidth: 12 })]
            }, extra || {}))
        }

        function makeView(model, properties) {
            return createTemporaryObject(planesComponent, scene, Object.assign({ model: model }, properties || {}))
        }

        function addBoards(model, records) {
            const boards = []
            for (const record of records) {
                record.boardIndex = boards.length
                boards.push(record)
                model.boards = boards.slice()
            }
        }

        function near(actual, expected, tolerance, label) {
            verify(Math.abs(actual - expected) <= tolerance, label + ": " + actual + " != " + expected)
        }

        function test_hiddenWithoutBoards() {
            const model = mockModel.createObject(scene)
            const view = makeView(model)
            verify(!view.visible)
            compare(view.pickBoard(200, 150), -1)
            addBoards(model, [board(model, "Elsewhere", false)])
            verify(!view.visible)
        }

        function test_forcedBoards_data() {
            return [
                { tag: "hidden board of the map", forced: 1, expected: [0, 1] },
                { tag: "board of another map", forced: 2, expected: [0] },
                { tag: "index equal to the count", forced: 3, expected: [0] },
                { tag: "already visible", forced: 0, expected: [0] },
                { tag: "none", forced: -1, expected: [0] }
            ]
        }

        function test_forcedBoards(data) {
            const model = mockModel.createObject(scene)
            addBoards(model, [board(model, "Shown", true), board(model, "Hidden", true, { visible: false }),
                              board(model, "Elsewhere", false)])
            const view = makeView(model, { forcedBoardIndex: data.forced })
            compare(view.renderedBoards.map(record => record.boardIndex), data.expected)
        }

        function test_planeFacesTheCameraAndIsPicked() {
            const model = mockModel.createObject(scene)
            addBoards(model, [board(model, "Front", true)])
            const view = makeView(model)
            verify(view.visible)
            waitForRendering(view)
            const plane = findChild(view, "whiteboardPlane_board-Front")
            verify(plane)
            compare(plane.boardIndex, 0)
            const bounds = view.projectedPlaneBounds(0)
            verify(bounds.valid)
            // 10 x 6 at 20 units with a 55 degree field of view over 300 pixels.
            const unit = 150 / (20 * Math.tan(55 * Math.PI / 360))
            near(bounds.right - bounds.left, 10 * unit, 0.5, "projected width")
            near(bounds.bottom - bounds.top, 6 * unit, 0.5, "projected height")
            compare(view.pickBoard(200, 150), 0)
            compare(view.pickBoard(5, 5), -1)
            verify(view.projectedPlaneContains(plane, 200, 150))
            verify(!view.projectedPlaneContains(plane, 5, 5))
            compare(view.projectedPlaneBounds(4).valid, false)
        }

        function test_planeBehindTheCameraIsNeverFound() {
            const model = mockModel.createObject(scene)
            addBoards(model, [board(model, "Behind", true, { planeZ: 40 })])
            const view = makeView(model)
            waitForRendering(view)
            compare(view.projectedPlaneBounds(0).valid, false)
            verify(!view.projectedPlaneContains(findChild(view, "whiteboardPlane_board-Behind"), 200, 150))
        }

        function test_pointInProjectedQuad_data() {
            const square = [Qt.point(0, 0), Qt.point(10, 0), Qt.point(10, 10), Qt.point(0, 10)]
            return [
                { tag: "inside", point: Qt.point(5, 5), corners: square, inside: true },
                { tag: "other winding", point: Qt.point(5, 5), corners: square.slice().reverse(), inside: true },
                { tag: "outside", point: Qt.point(15, 5), corners: square, inside: false },
                { tag: "on an edge line", point: Qt.point(10, 5), corners: square, inside: true },
                { tag: "on the line past the edge", point: Qt.point(10, 15), corners: square, inside: false },
                { tag: "degenerate", point: Qt.point(0, 0), corners: [Qt.point(0, 0), Qt.point(0, 0), Qt.point(0, 0), Qt.point(0, 0)], inside: false }
            ]
        }

        function test_pointInProjectedQuad(data) {
            const model = mockModel.createObject(scene)
            const view = makeView(model)
            compare(view.pointInProjectedQuad(data.point, data.corners), data.inside)
        }

        function test_exactPlaneFillsTheDrawingArea() {
            const model = mockModel.createObject(scene)
            addBoards(model, [board(model, "Exact", true), board(model, "Stored", true, { planeX: 3 })])
            const view = makeView(model, { exactBoardIndex: 0 })
            waitForRendering(view)
            for (const size of [[400, 300], [300, 280]]) {
                view.anchors.fill = undefined
                view.width = size[0]
                view.height = size[1]
                waitForRendering(view)
                const bounds = view.projectedPlaneBounds(0)
                verify(bounds.valid)
                near(bounds.left, 0, 0.5, "left")
                near(bounds.right, size[0], 0.5, "right")
                near(bounds.top, 52, 0.5, "top")
                near(bounds.bottom, size[1], 0.5, "bottom")
            }
            // The other board keeps its stored size.
            compare(view.planeGeometry(model.boards[1]).width, 10)
            // A band taller than the view leaves one row.
            view.contentTop = 5000
            near(view.exactPlaneGeometry(model.boards[0]).height, 2 * Math.tan(55 * Math.PI / 360) * 5 / 280, 1e-9, "one row")
        }

        function test_boardWithoutProjectionUsesItsStoredPlane() {
            const model = mockModel.createObject(scene)
            addBoards(model, [board(model, "Old", true, { projectionVersion: 0 })])
            const view = makeView(model, { exactBoardIndex: 0 })
            waitForRendering(view)
            const geometry = view.planeGeometry(model.boards[0])
            compare(geometry.width, 10)
            compare(geometry.height, 6)
            const surface = findChild(view, "whiteboardPlaneSurface_board-Old")
            verify(surface)
            compare(surface.width, 1024)
            compare(surface.height, 576)
        }

        function test_screenshot() {
            const backdrop = createTemporaryObject(backdropComponent, scene)
            const model = mockModel.createObject(scene)
            addBoards(model, [board(model, "Front", true, {
                items: [model.item("rectangle", 0.05, 0.05, 0.9, 0.9, { color: "#ff785a", strokeWidth: 16 }),
                        model.item("text", 0.2, 0.35, 0.6, 0.3, { color: "#f8faf9", text: "Apex", fontSize: 0.25 })]
            }), board(model, "Turned", true, { yaw: 35, planeX: 9, planeZ: -6, planeWidth: 8, planeHeight: 5,
                items: [model.item("ellipse", 0.1, 0.1, 0.8, 0.8, { color: "#42d3c6", strokeWidth: 12 })] })])
            const view = makeView(model)
            waitForRendering(view)
            const image = grabImage(scene)
            if (typeof screenshotDirectory === "string" && screenshotDirectory !== "")
                image.save(screenshotDirectory + "/whiteboard_planes.png")
            const bounds = view.projectedPlaneBounds(0)
            // The rectangle's stroke near the plane's left edge is drawn in its colour.
            const edge = image.pixel(Math.round(bounds.left + (bounds.right - bounds.left) * 0.07), 150)
            verify(edge.r > 0.8 && edge.g < 0.7, "stroke " + edge)
            // The plane itself is transparent: the backdrop shows between the strokes.
            const inside = image.pixel(Math.round(bounds.left + (bounds.right - bounds.left) * 0.3), Math.round(bounds.top + 10))
            verify(Qt.colorEqual(inside, "#2c3038"), "backdrop " + inside)
        }
    }

    Component {
        id: backdropComponent
        Rectangle {
            anchors.fill: parent
            color: "#2c3038"
        }
    }
}

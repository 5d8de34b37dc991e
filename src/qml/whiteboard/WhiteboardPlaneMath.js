.pragma library

// The boards the plane view draws: the visible boards of the loaded map,
// and the forced one (an image export's) appended when it is hidden.
function renderedBoards(visibleBoards, boards, forcedBoardIndex, boardCount) {
    const result = (visibleBoards || []).slice()
    if (forcedBoardIndex < 0 || forcedBoardIndex >= boardCount)
        return result
    const forced = boards ? boards[forcedBoardIndex] : undefined
    if (!forced || !forced.isCurrentMap)
        return result
    if (result.some(board => board.boardIndex === forcedBoardIndex))
        return result
    result.push(forced)
    return result
}

// Inside a convex quad given in either winding order; an edge whose line
// passes through the point does not decide.
function pointInProjectedQuad(point, corners) {
    let sign = 0
    for (let index = 0; index < corners.length; ++index) {
        const first = corners[index]
        const second = corners[(index + 1) % corners.length]
        const cross = (second.x - first.x) * (point.y - first.y) - (second.y - first.y) * (point.x - first.x)
        if (Math.abs(cross) < 0.001)
            continue
        const edgeSign = cross > 0 ? 1 : -1
        if (sign !== 0 && edgeSign !== sign)
            return false
        sign = edgeSign
    }
    return sign !== 0
}

function limitedCanvasSide(value) {
    return Math.max(1, Math.min(8192, value))
}

// The texture canvas: the captured one, or 1024 x 576 for boards without
// projection data.
function canvasSize(board) {
    if (board.projectionVersion >= 1)
        return { width: limitedCanvasSide(board.canvasWidth), height: limitedCanvasSide(board.canvasHeight) }
    return { width: 1024, height: 576 }
}

function hasExactProjection(board) {
    return board.projectionVersion >= 1 && board.projection === "perspective-vertical"
}

// The plane that fills the view's drawing area below `contentTop` as seen
// from the board's stored camera, whatever the view's size is now.
function exactPlaneGeometry(board, viewWidth, viewHeight, contentTop) {
    const vw = Math.max(1, viewWidth)
    const vh = Math.max(1, viewHeight)
    const top = Math.max(0, Math.min(vh - 1, contentTop))
    const contentHeight = vh - top
    const yaw = board.yaw * Math.PI / 180
    const pitch = board.pitch * Math.PI / 180
    const forward = Qt.vector3d(-Math.sin(yaw) * Math.cos(pitch), Math.sin(pitch), -Math.cos(yaw) * Math.cos(pitch))
    const up = Qt.vector3d(Math.sin(yaw) * Math.sin(pitch), Math.cos(pitch), Math.cos(yaw) * Math.sin(pitch))
    const camera = Qt.vector3d(board.targetX, board.targetY, board.targetZ).minus(forward.times(board.distance))
    const fullHeight = 2 * Math.tan(board.fieldOfView * Math.PI / 360) * board.planeDistance
    const fullWidth = fullHeight * vw / vh
    const centreRow = (top + contentHeight * 0.5) / vh
    const upOffset = fullHeight * (0.5 - centreRow)
    return {
        position: camera.plus(forward.times(board.planeDistance)).plus(up.times(upOffset)),
        width: fullWidth,
        height: fullHeight * contentHeight / vh
    }
}

function storedPlaneGeometry(board) {
    return { position: Qt.vector3d(board.planeX, board.planeY, board.planeZ), width: board.planeWidth,
             height: board.planeHeight }
}

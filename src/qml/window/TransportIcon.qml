import QtQuick

// A transport symbol in an 18 by 18 box: filled bars and at most one filled
// triangle, in the button's text colour.
Item {
    id: icon

    property color color: "white"
    // Each bar is [x, y, width, height]; the triangle is three [x, y] corners.
    property var bars: []
    property var triangle: []

    width: 18
    height: 18

    Repeater {
        model: icon.bars

        delegate: Rectangle {
            required property var modelData
            x: modelData[0]
            y: modelData[1]
            width: modelData[2]
            height: modelData[3]
            radius: 1
            color: icon.color
        }
    }

    Canvas {
        id: triangleCanvas
        anchors.fill: parent
        visible: icon.triangle.length === 3
        antialiasing: true
        onPaint: {
            const context = getContext("2d")
            context.reset()
            if (icon.triangle.length !== 3)
                return
            context.fillStyle = icon.color
            context.beginPath()
            context.moveTo(icon.triangle[0][0], icon.triangle[0][1])
            context.lineTo(icon.triangle[1][0], icon.triangle[1][1])
            context.lineTo(icon.triangle[2][0], icon.triangle[2][1])
            context.closePath()
            context.fill()
        }

        Connections {
            target: icon
            function onColorChanged() { triangleCanvas.requestPaint() }
            function onTriangleChanged() { triangleCanvas.requestPaint() }
        }
    }
}

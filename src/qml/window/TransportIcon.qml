import QtQuick
import QtQuick.Shapes
import Quenwick.Viewer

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
        model: RecordListModel {
            roles: ({ barX: 0, barY: 0, barWidth: 0, barHeight: 0 })
            records: icon.bars.map(bar => ({ barX: bar[0], barY: bar[1], barWidth: bar[2], barHeight: bar[3] }))
        }

        delegate: Rectangle {
            required property real barX
            required property real barY
            required property real barWidth
            required property real barHeight
            x: barX
            y: barY
            width: barWidth
            height: barHeight
            radius: 1
            color: icon.color
        }
    }

    // A filled path: it is drawn again whenever its colour changes.
    Shape {
        anchors.fill: parent
        visible: icon.triangle.length === 3
        antialiasing: true
        // Multisampled, so the slanted edges are smooth.
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            fillColor: icon.color
            strokeColor: "transparent"
            strokeWidth: 0
            // This Qt's even-odd fill drops triangles wound one way round.
            fillRule: ShapePath.WindingFill
            startX: icon.triangle.length === 3 ? icon.triangle[0][0] : 0
            startY: icon.triangle.length === 3 ? icon.triangle[0][1] : 0
            PathLine {
                x: icon.triangle.length === 3 ? icon.triangle[1][0] : 0
                y: icon.triangle.length === 3 ? icon.triangle[1][1] : 0
            }
            PathLine {
                x: icon.triangle.length === 3 ? icon.triangle[2][0] : 0
                y: icon.triangle.length === 3 ? icon.triangle[2][1] : 0
            }
            PathLine {
                x: icon.triangle.length === 3 ? icon.triangle[0][0] : 0
                y: icon.triangle.length === 3 ? icon.triangle[0][1] : 0
            }
        }
    }
}

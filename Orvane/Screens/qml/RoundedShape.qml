import QtQuick
import QtQuick.Shapes as S

// A rectangle with rounded corners, drawn as a path: exactly where its geometry says, to the
// fraction of a pixel, filled with `color` or, when given, `gradient`.
S.Shape {
    id: shape
    property real radius: 0
    property color color: "transparent"
    property alias gradient: path.fillGradient
    antialiasing: true
    S.ShapePath {
        id: path
        strokeWidth: -1
        fillColor: shape.color
        startX: shape.radius; startY: 0
        PathLine { x: shape.width - shape.radius; y: 0 }
        PathArc { x: shape.width; y: shape.radius; radiusX: shape.radius; radiusY: shape.radius }
        PathLine { x: shape.width; y: shape.height - shape.radius }
        PathArc { x: shape.width - shape.radius; y: shape.height; radiusX: shape.radius; radiusY: shape.radius }
        PathLine { x: shape.radius; y: shape.height }
        PathArc { x: 0; y: shape.height - shape.radius; radiusX: shape.radius; radiusY: shape.radius }
        PathLine { x: 0; y: shape.radius }
        PathArc { x: shape.radius; y: 0; radiusX: shape.radius; radiusY: shape.radius }
    }
}

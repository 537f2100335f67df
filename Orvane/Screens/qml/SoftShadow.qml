import QtQuick

// The soft shadow a rounded shape casts straight down on what is under it, as a blur of five
// pixels spreads it: rings of faint black around the shape, each a pixel wider than the one
// inside it, that fade out the way the blur does. Qt Quick's software renderer draws no
// shader effect, so the blur is drawn in steps. Fill the shape with it and put it under the shape.
Item {
    id: shadow
    // The shape's corner radius.
    property real radius: 0
    // The shadow's opacity where the shape is opaque, before blurring.
    property real strength: 0.2
    // Of that opacity, the share that shows through holes in the shape (a cut-out symbol).
    property real inside: 0

    // What each ring adds, from the shape's edge outwards: a Gaussian blur of five pixels seen
    // a pixel at a time (1 - Φ((d + 0.5) / 2.5) between one pixel and the next).
    readonly property var rings: [0.1464, 0.1156, 0.0779, 0.0449, 0.0220, 0.0139]

    Rectangle {
        anchors.fill: parent
        visible: shadow.inside > 0
        radius: shadow.radius
        antialiasing: true
        color: Qt.rgba(0, 0, 0, shadow.strength * shadow.inside)
    }
    Repeater {
        model: shadow.rings
        Rectangle {
            required property int index
            required property real modelData
            anchors.fill: parent
            anchors.margins: -(index + 1)
            radius: shadow.radius + index + 1
            antialiasing: true
            color: Qt.rgba(0, 0, 0, shadow.strength * modelData)
        }
    }
}

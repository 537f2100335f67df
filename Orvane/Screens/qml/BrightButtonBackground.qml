import QtQuick
import "."

// White, then a gradient from yellow at 0.7 (leading) to orange at 0.9 (trailing); callers clip
// it and their label to a radius of 25.
Item {
    property real radius: 25
    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: "white"
    }
    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(1, 0.8, 0, 0.7) }
            GradientStop { position: 1; color: Qt.rgba(1, 149 / 255, 0, 0.9) }
        }
    }
}

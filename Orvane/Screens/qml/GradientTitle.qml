import QtQuick
import Qt5Compat.GraphicalEffects
import "."

// "Orvane" filled with the orange-to-yellow gradient, leading to trailing.
Item {
    id: title
    property alias text: label.text
    property alias pixelSize: label.font.pixelSize
    property alias weight: label.weight
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    RoundedText {
        id: label
        anchors.fill: parent
        visible: false
    }
    LinearGradient {
        anchors.fill: parent
        source: label
        start: Qt.point(0, 0)
        end: Qt.point(title.width, 0)
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.systemOrange }
            GradientStop { position: 1; color: Theme.systemYellow }
        }
    }
}

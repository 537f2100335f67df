import QtQuick
import Orvane.Desktop
import "."

// "Orvane" filled with the orange-to-yellow gradient, leading to trailing.
GradientText {
    id: title
    property alias pixelSize: metrics.font.pixelSize
    property alias weight: metrics.weight
    implicitWidth: metrics.implicitWidth
    implicitHeight: metrics.implicitHeight
    font: metrics.font
    startColor: Theme.systemOrange
    endColor: Theme.systemYellow

    // Lays the title out as a rounded text of its size and weight; the fill draws it.
    RoundedText {
        id: metrics
        anchors.fill: parent
        text: title.text
        visible: false
    }
}

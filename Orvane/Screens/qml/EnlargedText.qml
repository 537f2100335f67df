import QtQuick
import "."

// A rounded text drawn `factor` times its size about its centre while it keeps the layout size
// of its own size; drawn at the larger size rather than scaled up, so that it stays sharp.
Item {
    id: enlarged
    property string text: ""
    property int pixelSize: 17
    property string weight: "bold"
    property real factor: 1.5

    implicitWidth: metrics.implicitWidth
    implicitHeight: metrics.implicitHeight

    RoundedText {
        id: metrics
        visible: false
        text: enlarged.text
        font.pixelSize: enlarged.pixelSize
        weight: enlarged.weight
    }
    RoundedText {
        anchors.centerIn: parent
        text: enlarged.text
        font.pixelSize: Math.round(enlarged.pixelSize * enlarged.factor)
        weight: enlarged.weight
    }
}

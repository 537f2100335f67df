import QtQuick
import "."

// An indeterminate spinner: twelve spokes, darkest at the head, turning one spoke at a time.
// Each step is one small redraw, so its cost is its step rate: `slow` turns it at two steps a
// second, for a wait that nothing will end.
Item {
    id: spinner
    property bool running: true
    property bool slow: false
    property color color: Theme.labelColor
    // Steps a second while a wait may still end.
    readonly property int stepsPerSecond: 12
    property int step: 0

    implicitWidth: 32
    implicitHeight: 32

    Item {
        anchors.fill: parent
        rotation: spinner.step * 30
        Repeater {
            model: 12
            Rectangle {
                x: (spinner.width - width) / 2
                y: 0
                width: Math.max(2, spinner.width * 0.09)
                height: spinner.height * 0.28
                radius: width / 2
                color: spinner.color
                // The head (index 0) darkest, the tail fading.
                opacity: 1 - index / 12 * 0.85
                transform: Rotation {
                    origin.x: width / 2
                    origin.y: spinner.height / 2
                    angle: -index * 30
                }
                antialiasing: true
            }
        }
    }

    Timer {
        interval: spinner.slow ? 500 : Math.round(1000 / spinner.stepsPerSecond)
        repeat: true
        running: spinner.running && spinner.visible
        onTriggered: spinner.step = (spinner.step + 1) % 12
    }
}

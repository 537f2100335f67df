import QtQuick
import Orvane.Desktop
import "."

// The keyboard's brightness keys: the picture, darkened, with the two keys drawn over it in
// full brightness; a released key stands 3 pixels proud over a hard grey edge, a pressed key
// sits flat and glows yellow to orange. The picture slides up into place once it is asked to.
// It sits in a corner of a window with rounded corners: `windowArea` (that window's rectangle in
// this item's coordinates, once in place) and `windowRadius` keep it out of the corner.
Item {
    id: keyboard
    property bool upTapped: false
    property bool downTapped: false
    property bool animateKeyboard: false
    property rect windowArea: Qt.rect(0, 0, width, height)
    property real windowRadius: 0

    readonly property url picture: Theme.image("smallKeyboard")
    implicitWidth: base.implicitWidth
    implicitHeight: base.implicitHeight

    transform: Translate {
        id: slide
        y: keyboard.animateKeyboard ? 0 : 200
        Behavior on y {
            enabled: Theme.animationsEnabled
            NumberAnimation { duration: Theme.defaultDuration; easing.type: Easing.InOutQuad }
        }
    }

    RoundedClipImage {
        id: base
        anchors.fill: parent
        source: keyboard.picture
        dim: 0.2
        // The window does not slide with the picture.
        clipRect: Qt.rect(keyboard.windowArea.x, keyboard.windowArea.y - slide.y, keyboard.windowArea.width,
                          keyboard.windowArea.height)
        clipRadius: keyboard.windowRadius
    }

    component KeyCap: Item {
        id: cap
        property url picture
        property size pictureSize
        property bool tapped: false
        property real centreX: 0
        property real centreY: 42
        readonly property real keyWidth: 64.2
        readonly property real keyHeight: 62.5
        readonly property real keyRadius: 7
        x: centreX - keyWidth / 2
        y: centreY - keyHeight / 2
        width: keyWidth
        height: keyHeight

        // The hard shadow: where the key sits, visible under a released key. Drawn as a path, as
        // the face is cut, so that their edges meet to the fraction of a pixel.
        RoundedShape {
            anchors.fill: parent
            radius: cap.keyRadius
            color: "#A0A0A0"
        }
        // The key as the picture shows it, undimmed, cut to its rounded shape, and its glow.
        Item {
            anchors.fill: parent
            transform: Translate {
                y: cap.tapped ? 0 : -3
                Behavior on y {
                    enabled: Theme.animationsEnabled
                    NumberAnimation { duration: cap.tapped ? 100 : 200 }
                }
            }
            RoundedClipImage {
                x: -cap.x
                y: -cap.y
                width: cap.pictureSize.width
                height: cap.pictureSize.height
                source: cap.picture
                clipRect: Qt.rect(cap.x, cap.y, cap.width, cap.height)
                clipRadius: cap.keyRadius
            }
            Rectangle {
                anchors.fill: parent
                radius: cap.keyRadius
                antialiasing: true
                opacity: cap.tapped ? 1 : 0
                Behavior on opacity {
                    enabled: Theme.animationsEnabled
                    NumberAnimation { duration: cap.tapped ? 100 : 200 }
                }
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.rgba(1, 0.8, 0, 0.2) }
                    GradientStop { position: 1; color: Qt.rgba(1, 149 / 255, 0, 0.5) }
                }
            }
        }
    }

    KeyCap {
        picture: keyboard.picture
        pictureSize: Qt.size(base.width, base.height)
        centreX: 233.8
        tapped: keyboard.upTapped
    }
    KeyCap {
        picture: keyboard.picture
        pictureSize: Qt.size(base.width, base.height)
        centreX: 156.9
        tapped: keyboard.downTapped
    }
}

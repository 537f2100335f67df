import QtQuick
import Qt5Compat.GraphicalEffects
import "."

// The keyboard's brightness keys: the picture, darkened, with the two keys drawn over it in
// full brightness; a released key stands 3 pixels proud over a hard grey edge, a pressed key
// sits flat and glows yellow to orange. The picture slides up into place once it is asked to.
Item {
    id: keyboard
    property bool upTapped: false
    property bool downTapped: false
    property bool animateKeyboard: false

    readonly property url picture: Theme.image("smallKeyboard")
    implicitWidth: base.implicitWidth
    implicitHeight: base.implicitHeight

    transform: Translate {
        y: keyboard.animateKeyboard ? 0 : 200
        Behavior on y {
            enabled: Theme.animationsEnabled
            NumberAnimation { duration: Theme.defaultDuration; easing.type: Easing.InOutQuad }
        }
    }

    Image {
        id: base
        source: keyboard.picture
        visible: false
    }
    BrightnessContrast {
        anchors.fill: base
        source: base
        brightness: -0.2
    }

    component KeyCap: Item {
        id: cap
        property bool tapped: false
        property real centreX: 0
        property real centreY: 42
        readonly property real keyWidth: 64.2
        readonly property real keyHeight: 62.5
        x: centreX - keyWidth / 2
        y: centreY - keyHeight / 2
        width: keyWidth
        height: keyHeight

        // The hard shadow: where the key sits, visible under a released key.
        Rectangle {
            anchors.fill: parent
            radius: 7
            color: "#A0A0A0"
        }
        Item {
            id: face
            anchors.fill: parent
            visible: false
            Image {
                x: -cap.x
                y: -cap.y
                source: keyboard.picture
            }
            Rectangle {
                anchors.fill: parent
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
        Rectangle {
            id: mask
            anchors.fill: parent
            radius: 7
            visible: false
        }
        OpacityMask {
            anchors.fill: parent
            source: face
            maskSource: mask
            transform: Translate {
                y: cap.tapped ? 0 : -3
                Behavior on y {
                    enabled: Theme.animationsEnabled
                    NumberAnimation { duration: cap.tapped ? 100 : 200 }
                }
            }
        }
    }

    KeyCap { centreX: 233.8; tapped: keyboard.upTapped }
    KeyCap { centreX: 156.9; tapped: keyboard.downTapped }
}

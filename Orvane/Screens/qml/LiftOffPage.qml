import QtQuick
import "."

// The second page: the prompt to raise the brightness, the 3-2-1 countdown and the result.
Item {
    id: page
    property bool showExplanation: false
    property real countdown: 4
    property bool show3: false
    property bool show2: false
    property bool show1: false
    property bool showText: false
    property bool showCloseButton: false
    signal goBright()
    signal closeWindow()

    Item {
        id: area
        anchors.fill: parent
        anchors.margins: 32

        // The prompt: "Go Bright!" fades, the line under it moves in from the bottom edge.
        Column {
            id: prompt
            anchors.centerIn: parent
            width: parent.width
            spacing: 8
            enabled: page.showExplanation
            visible: opacity > 0

            PillButton {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Go Bright!"
                pixelSize: Theme.largeTitleSize
                verticalInset: 24
                horizontalInset: 36
                radius: 30
                opacity: page.showExplanation ? 1 : 0
                Behavior on opacity {
                    enabled: Theme.animationsEnabled
                    NumberAnimation { duration: Theme.defaultDuration; easing.type: Easing.InOutQuad }
                }
                onClicked: page.goBright()
            }
            RoundedText {
                width: parent.width
                text: "Raise your brightness to the max to start"
                font.pixelSize: 28
                weight: "medium"
                wrapMode: Text.WordWrap
                transform: Translate {
                    y: page.showExplanation ? 0 : area.height
                    Behavior on y {
                        enabled: Theme.animationsEnabled
                        NumberAnimation { duration: Theme.defaultDuration; easing.type: Easing.InOutQuad }
                    }
                }
            }
            opacity: page.showExplanation ? 1 : 0
            Behavior on opacity {
                enabled: Theme.animationsEnabled
                NumberAnimation { duration: Theme.defaultDuration; easing.type: Easing.InOutQuad }
            }
        }

        // One digit at a time: it comes in shrinking from 1.6 to 0.7 times its size while it fades
        // in; drawn at the shown size, so that the settled digit is sharp.
        Repeater {
            model: [3, 2, 1]
            RoundedText {
                required property int modelData
                readonly property bool shown: modelData === 3 ? page.show3 : modelData === 2 ? page.show2 : page.show1
                anchors.centerIn: parent
                visible: page.countdown === modelData
                text: String(modelData)
                font.pixelSize: 180 * 0.7
                weight: "heavy"
                scale: shown ? 1 : 1.6 / 0.7
                opacity: shown ? 1 : 0
                Behavior on scale {
                    enabled: Theme.animationsEnabled
                    NumberAnimation { duration: Theme.defaultDuration; easing.type: Easing.InOutQuad }
                }
                Behavior on opacity {
                    enabled: Theme.animationsEnabled
                    NumberAnimation { duration: Theme.defaultDuration; easing.type: Easing.InOutQuad }
                }
            }
        }

        // The result, and two seconds later "Close Window" under it.
        Column {
            id: result
            visible: page.countdown < 1
            width: parent.width
            spacing: 20
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: page.showCloseButton ? 60 : 0

            RoundedText {
                width: parent.width
                text: "Your new max brightness"
                font.pixelSize: 70
                weight: "heavy"
                wrapMode: Text.WordWrap
                scale: page.showText ? 1.0 : 1.8
                Behavior on scale {
                    enabled: Theme.animationsEnabled
                    NumberAnimation { duration: Theme.defaultDuration; easing.type: Easing.InOutQuad }
                }
            }
            PillButton {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: page.showCloseButton
                text: "Close Window"
                bright: true
                shadowOpacity: 0
                onClicked: page.closeWindow()
            }
        }
    }
}

import QtQuick
import "."

// A button without bezel: its label on a rounded background, with an optional soft shadow.
// `bright` puts the bright background behind a white label instead of plain white.
Item {
    id: button
    property alias text: label.text
    property int pixelSize: Theme.title2Size
    property real horizontalInset: Theme.defaultInset + 8
    property real verticalInset: Theme.defaultInset
    property real radius: 25
    property bool bright: false
    property real shadowOpacity: 0.2
    signal clicked()

    implicitWidth: label.implicitWidth + 2 * horizontalInset
    implicitHeight: label.implicitHeight + 2 * verticalInset

    SoftShadow {
        anchors.fill: face
        visible: button.shadowOpacity > 0
        radius: button.radius
        strength: button.shadowOpacity
    }
    Item {
        id: face
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            radius: button.radius
            color: "white"
            visible: !button.bright
        }
        BrightButtonBackground {
            anchors.fill: parent
            radius: button.radius
            visible: button.bright
        }
        RoundedText {
            id: label
            anchors.centerIn: parent
            font.pixelSize: button.pixelSize
            weight: "bold"
            color: button.bright ? "white" : Theme.onboardingGradientEnd
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}

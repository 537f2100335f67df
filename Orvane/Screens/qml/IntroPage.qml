import QtQuick
import "."

// The first page: the name, one sentence and "Get Started".
Item {
    id: page
    signal getStarted()

    Column {
        anchors.fill: parent
        anchors.margins: 32
        anchors.topMargin: 32 + 68
        spacing: 8

        GradientTitle {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Orvane"
            pixelSize: 70
            weight: "heavy"
        }
        RoundedText {
            width: parent.width
            text: "Double your Brightness\nSystem-Wide"
            font.pixelSize: 60
            weight: "bold"
            wrapMode: Text.WordWrap
        }
    }
    PillButton {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 32
        text: "Get Started"
        onClicked: page.getStarted()
    }
}

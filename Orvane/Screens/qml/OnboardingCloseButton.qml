import QtQuick
import "."

// The top row of both onboarding windows: the close button, and the small title that shows
// once the first page is hidden.
Item {
    id: row
    property bool showFirstPage: true
    signal closeClicked()

    Item {
        id: content
        anchors.fill: parent
        anchors.margins: 32
        height: Math.max(closeButton.height, smallTitle.height)

        Item {
            id: closeButton
            width: 28; height: 28
            anchors.verticalCenter: smallTitle.verticalCenter
            // The symbol's disc is 29/32 of its size.
            SoftShadow {
                anchors.centerIn: parent
                width: parent.width * 29 / 32
                height: width
                radius: width / 2
                strength: 0.33
                inside: 0.35
            }
            Image {
                anchors.fill: parent
                source: Theme.symbol("xmark.circle.fill")
                sourceSize: Qt.size(width * 2, height * 2)
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: row.closeClicked()
            }
        }

        GradientTitle {
            id: smallTitle
            anchors.right: parent.right
            anchors.top: parent.top
            text: "Orvane"
            pixelSize: 36
            weight: "medium"
            opacity: row.showFirstPage ? 0 : 1
            Behavior on opacity {
                enabled: Theme.animationsEnabled
                NumberAnimation { duration: Theme.defaultDuration; easing.type: Easing.InOutQuad }
            }
        }
    }
}

import QtQuick
import "."

// Stands in for a screen whose view is not built yet: its name, at its size.
Rectangle {
    implicitWidth: model.contentWidth
    implicitHeight: model.contentHeight
    color: Theme.windowBackground

    Text {
        anchors.centerIn: parent
        text: model.screenName
        textFormat: Text.PlainText
        font.family: Theme.systemFamily
        font.pixelSize: Theme.bodySize
        color: Theme.secondaryLabelColor
    }
}

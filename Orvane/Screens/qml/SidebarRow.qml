import QtQuick
import "."

// A row of the Support sidebar: the first character of a title (an emoji, mostly), 6 px, then
// the rest of it. Both are shown as plain text: the titles come from the network.
Item {
    id: row
    property string first
    property string rest
    property bool selected: false
    signal activated()

    implicitHeight: label.implicitHeight + 2 * 8

    Rectangle {
        anchors.fill: parent
        radius: 5
        color: Qt.rgba(0, 0, 0, 0.1)
        visible: row.selected
    }

    Row {
        id: label
        x: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Text {
            text: row.first
            textFormat: Text.PlainText
            font.family: Theme.roundedFamily
            font.pixelSize: Theme.title3Size
            color: Theme.labelColor
        }
        Text {
            width: Math.min(implicitWidth, row.width - x - 8)
            elide: Text.ElideRight
            text: row.rest
            textFormat: Text.PlainText
            font.family: Theme.roundedFamily
            font.pixelSize: Theme.title3Size
            color: Theme.labelColor
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: row.activated()
    }
}

import QtQuick
import "."

// One FAQ entry: its title (plain text: it comes from the network) and its answer as rich text
// made only from the safe HTML of its inline Markdown. A link is handed to linkActivated; the
// screen's model decides whether it opens.
Rectangle {
    id: cell
    property string title
    property string html
    signal linkActivated(string link)

    implicitHeight: content.implicitHeight
    radius: 8
    color: Theme.controlBackground

    Column {
        id: content
        width: parent.width
        padding: 16
        spacing: 8
        Text {
            width: parent.width - 2 * parent.padding
            text: cell.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.roundedFamily
            font.pixelSize: Theme.title2Size
            font.bold: true
            color: Theme.labelColor
        }
        Text {
            id: answer
            objectName: "answer"
            width: parent.width - 2 * parent.padding
            text: cell.html
            textFormat: Text.RichText
            wrapMode: Text.Wrap
            font.family: Theme.systemFamily
            font.pixelSize: Theme.bodySize
            color: Theme.labelColor
            linkColor: Theme.systemBlue
            onLinkActivated: (link) => cell.linkActivated(link)
            HoverHandler {
                cursorShape: answer.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
        }
    }
}

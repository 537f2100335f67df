import QtQuick
import "."

// A control's description under it: small, regular, in the secondary label colour.
Text {
    width: parent ? parent.width : implicitWidth
    wrapMode: Text.WordWrap
    textFormat: Text.PlainText
    font.family: Theme.systemFamily
    font.pixelSize: Theme.descriptionSize
    font.weight: Font.Normal
    color: Theme.secondaryLabelColor
}

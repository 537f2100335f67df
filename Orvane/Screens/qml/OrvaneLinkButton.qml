import QtQuick
import QtQuick.Controls.Basic as Basic
import "."

// A plain button: its text alone, in a colour of its own, with a little room at its sides.
Basic.Button {
    id: control
    property color textColor: Theme.accentColor
    padding: 0
    leftPadding: 2
    rightPadding: 2
    background: Item {}

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.textColor
        opacity: control.down ? 0.6 : 1
        verticalAlignment: Text.AlignVCenter
    }
}

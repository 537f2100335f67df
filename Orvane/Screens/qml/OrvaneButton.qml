import QtQuick
import QtQuick.Controls.Basic as Basic
import "."

// A push button in the desktop's light look.
Basic.Button {
    id: control
    implicitHeight: 22
    leftPadding: 12
    rightPadding: 12
    topPadding: 0
    bottomPadding: 0
    font.family: Theme.systemFamily
    font.pixelSize: Theme.bodySize
    opacity: enabled ? 1 : Theme.disabledOpacity

    background: Rectangle {
        radius: 5
        color: control.down ? "#E5E5E5" : Theme.controlBackground
        border.width: 1
        border.color: Theme.controlBorder
    }

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: Theme.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}

import QtQuick
import QtQuick.Controls.Basic as Basic
import "."

// A check box in the desktop's light look: a small rounded box, filled with the accent colour
// and ticked when on, its text to the right.
Basic.CheckBox {
    id: control
    padding: 0
    spacing: 6
    font.family: Theme.systemFamily
    font.pixelSize: Theme.bodySize
    opacity: enabled ? 1 : Theme.disabledOpacity

    indicator: Rectangle {
        implicitWidth: 14
        implicitHeight: 14
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: 3.5
        color: control.checked ? Theme.accentColor : Theme.controlBackground
        border.width: control.checked ? 0 : 1
        border.color: Theme.controlBorder

        Image {
            anchors.centerIn: parent
            width: 12
            height: 12
            sourceSize: Qt.size(24, 24)
            source: Theme.symbol("checkmark")
            visible: control.checked
        }
    }

    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: Theme.labelColor
        verticalAlignment: Text.AlignVCenter
    }
}

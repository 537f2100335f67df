import QtQuick
import QtQuick.Controls.Basic as Basic
import "."

// A pop-up menu button in the desktop's light look: the chosen item's text on a white rounded
// button with the accent-coloured arrows at its end; nothing shown when no item is chosen.
Basic.ComboBox {
    id: control
    implicitHeight: 22
    leftPadding: 8
    rightPadding: 26
    font.family: Theme.systemFamily
    font.pixelSize: Theme.bodySize
    opacity: enabled ? 1 : Theme.disabledOpacity

    background: Rectangle {
        radius: 5
        color: Theme.controlBackground
        border.width: 1
        border.color: Theme.controlBorder
    }

    indicator: Rectangle {
        x: control.width - width - 3
        y: (control.height - height) / 2
        width: 16
        height: 16
        radius: 4
        color: Theme.accentColor

        Image {
            anchors.centerIn: parent
            width: 14
            height: 14
            sourceSize: Qt.size(28, 28)
            source: Theme.symbol("chevron.up.chevron.down")
        }
    }

    contentItem: Text {
        text: control.displayText
        textFormat: Text.PlainText
        font: control.font
        color: Theme.labelColor
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    delegate: Basic.ItemDelegate {
        required property var modelData
        required property int index
        width: ListView.view ? ListView.view.width : implicitWidth
        text: control.textRole ? modelData[control.textRole] : modelData
        font: control.font
        highlighted: control.highlightedIndex === index
    }
}

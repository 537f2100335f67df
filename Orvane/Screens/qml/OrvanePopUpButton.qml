import QtQuick
import QtQuick.Controls.Basic as Basic
import Orvane.Desktop
import "."

// A pop-up menu button in the desktop's light look: the chosen item's text on a white rounded
// button with the accent-coloured arrows at its end; nothing shown when no item is chosen. Its
// list opens as a menu of the desktop, in full, over the button with the chosen item under the
// pointer (outside the window where it needs the room). The items are texts, or records whose
// `textRole` is the text.
Basic.AbstractButton {
    id: control
    property var model: []
    property string textRole
    property string valueRole
    property int currentIndex: -1
    readonly property int count: model ? model.length : 0
    readonly property string currentText: textAt(currentIndex)
    readonly property string displayText: currentText
    signal activated(int index)

    function textAt(index) {
        if (!model || index < 0 || index >= model.length)
            return ""
        const item = model[index]
        return textRole ? item[textRole] : item
    }

    implicitWidth: 120
    implicitHeight: 22
    leftPadding: 8
    rightPadding: 26
    baselineOffset: contentItem.y + contentItem.baselineOffset
    focusPolicy: Qt.StrongFocus
    font.family: Theme.systemFamily
    font.pixelSize: Theme.bodySize
    opacity: enabled ? 1 : Theme.disabledOpacity
    Accessible.role: Accessible.ComboBox

    onClicked: {
        const texts = []
        for (let i = 0; i < control.count; ++i)
            texts.push(control.textAt(i))
        menu.open(control, texts, control.currentIndex)
    }

    PopUpMenu {
        id: menu
        onChosen: index => control.activated(index)
    }

    background: Rectangle {
        radius: 5
        color: Theme.controlBackground
        border.width: 1
        border.color: Theme.controlBorder
    }

    indicator: Rectangle {
        parent: control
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
}

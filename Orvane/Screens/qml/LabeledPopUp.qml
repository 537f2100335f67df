import QtQuick
import "."

// A pop-up menu with its label beside it, the two within a frame of the given width; the items
// are records with "value" and "text", and the chosen one is the item whose value is `value`
// (none when no item has it).
Item {
    id: picker
    property string label
    property var items: []
    property var value
    signal chosen(var value)

    implicitWidth: 200
    implicitHeight: popUp.implicitHeight
    baselineOffset: popUp.baselineOffset
    opacity: enabled ? 1 : Theme.disabledOpacity

    Text {
        id: labelText
        text: picker.label
        textFormat: Text.PlainText
        anchors.baseline: popUp.baseline
        font.family: Theme.systemFamily
        font.pixelSize: Theme.bodySize
        color: Theme.labelColor
    }

    OrvanePopUpButton {
        id: popUp
        x: labelText.implicitWidth + 6
        width: picker.width - x
        // The picker fades as a whole.
        opacity: 1
        Accessible.name: picker.label
        textRole: "text"
        valueRole: "value"
        model: picker.items
        currentIndex: {
            for (let i = 0; i < picker.items.length; ++i) {
                if (picker.items[i].value === picker.value)
                    return i
            }
            return -1
        }
        onActivated: index => picker.chosen(picker.items[index].value)
    }
}

import QtQuick
import Orvane.Desktop

// A key catcher a few items deep that catches while its model's switch is on, from the moment
// the screen is made, and turns the switch off when the keyboard goes elsewhere (as the
// shortcut recorder does).
Rectangle {
    implicitWidth: 320
    implicitHeight: 100
    color: "#20457a"

    Column {
        anchors.fill: parent
        Item {
            width: 320
            height: 100
            KeyChordField {
                objectName: "catcher"
                anchors.fill: parent
                capturing: model.enabled
                onFocusLost: model.enabled = false
            }
        }
    }
}

import QtQuick

// An item a few items deep that takes the keyboard as soon as it is in a window, while its tree
// is still moving in: Qt Quick then keeps the item as its window's focus item without the item
// having the focus, so that the window still names it once it is gone.
Rectangle {
    implicitWidth: 320
    implicitHeight: 100
    color: "#20457a"

    Column {
        anchors.fill: parent
        Item {
            width: 320
            height: 100
            Item {
                objectName: "taker"
                anchors.fill: parent
                focus: true
                onWindowChanged: if (window) forceActiveFocus()
            }
        }
    }
}

import QtQuick
import "."

// A settings window's toolbar: one item per pane, its symbol over its title, the selected one
// highlighted; a click asks the window for that pane.
Rectangle {
    id: toolbar
    readonly property var vm: model
    implicitWidth: items.implicitWidth + 24
    implicitHeight: 58
    color: Theme.windowBackground

    Row {
        id: items
        anchors.centerIn: parent
        spacing: 2

        Repeater {
            model: toolbar.vm.items
            delegate: Item {
                id: item
                required property var modelData
                readonly property bool selected: toolbar.vm.selected === modelData.identifier
                width: Math.max(64, title.implicitWidth + 16)
                height: 50

                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    color: Theme.selectedToolbarItem
                    opacity: item.selected ? 1 : 0
                    Behavior on opacity {
                        enabled: Theme.animationsEnabled
                        NumberAnimation { duration: 150 }
                    }
                }
                Image {
                    id: symbol
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 5
                    width: 24
                    height: 24
                    sourceSize: Qt.size(48, 48)
                    source: Theme.symbol(item.modelData.symbolName)
                    opacity: item.selected ? 1 : 0.8
                    Accessible.name: item.modelData.accessibilityDescription
                }
                Text {
                    id: title
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 31
                    text: item.modelData.title
                    textFormat: Text.PlainText
                    font.family: Theme.systemFamily
                    font.pixelSize: Theme.descriptionSize
                    color: item.selected ? Theme.labelColor : Theme.secondaryLabelColor
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: toolbar.vm.invoke("click", [item.modelData.identifier])
                }
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.separator
    }
}

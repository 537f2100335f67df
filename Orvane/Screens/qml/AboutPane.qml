import QtQuick
import "."

// The About settings pane: the icon, the name, the version line, the makers (in the order the
// model drew) and the product's profile.
SettingsContainer {
    id: pane
    readonly property var vm: model
    contentWidth: vm.contentWidth

    SettingsSection {
        bottomDivider: true

        Row {
            spacing: 20
            baselineOffset: texts.y + texts.baselineOffset

            Item {
                width: 80 + 80
                height: 80
                anchors.verticalCenter: texts.verticalCenter

                Image {
                    x: 80
                    width: 80
                    height: 80
                    sourceSize: Qt.size(160, 160)
                    source: Theme.image("about-icon")
                    fillMode: Image.Stretch
                }
            }

            Column {
                id: texts
                spacing: 8
                baselineOffset: name.baselineOffset

                Column {
                    spacing: 2
                    Text {
                        id: name
                        text: "Orvane"
                        textFormat: Text.PlainText
                        font.family: Theme.roundedFamily
                        font.pixelSize: Theme.titleSize
                        font.bold: true
                        color: Theme.labelColor
                    }
                    Text {
                        text: pane.vm.versionLine
                        textFormat: Text.PlainText
                        font.family: Theme.roundedFamily
                        font.pixelSize: Theme.bodySize
                        color: Theme.labelColor
                        opacity: 0.8
                    }
                }

                // "Made by" only with a maker to name; "&" only between two.
                Row {
                    spacing: 0
                    visible: pane.vm.makers.length > 0
                    Text {
                        id: madeBy
                        text: qsTr("Made by")
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        font.family: Theme.roundedFamily
                        font.pixelSize: Theme.bodySize
                        color: Theme.labelColor
                    }
                    OrvaneLinkButton {
                        text: pane.vm.makers.length > 0 ? pane.vm.makers[0].name : ""
                        anchors.verticalCenter: parent.verticalCenter
                        font: madeBy.font
                        textColor: Theme.creditsBlue
                        onClicked: pane.vm.invoke("openMaker", [pane.vm.makers[0].index])
                    }
                    Text {
                        text: "&"
                        textFormat: Text.PlainText
                        visible: pane.vm.makers.length > 1
                        anchors.verticalCenter: parent.verticalCenter
                        font: madeBy.font
                        color: Theme.labelColor
                    }
                    OrvaneLinkButton {
                        visible: pane.vm.makers.length > 1
                        text: pane.vm.makers.length > 1 ? pane.vm.makers[1].name : ""
                        anchors.verticalCenter: parent.verticalCenter
                        font: madeBy.font
                        textColor: Theme.creditsBlue
                        onClicked: pane.vm.invoke("openMaker", [pane.vm.makers[1].index])
                    }
                }

                Item {
                    width: profile.implicitWidth
                    height: profile.implicitHeight + 8
                    OrvaneButton {
                        id: profile
                        y: 8
                        text: qsTr("Orvane on Twitter")
                        onClicked: pane.vm.invoke("openProductProfile", [])
                    }
                }
            }
        }
    }
}

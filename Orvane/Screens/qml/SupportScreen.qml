import QtQuick
import QtQuick.Controls
import "."

// The Support window: the FAQ sections in a sidebar (loading, empty, or the list with the
// contact row last) and a detail column with the welcome page or the chosen section's entries.
// Every downloaded text is plain text; an answer is rich text made only from the safe HTML of
// its inline Markdown, and its links open through the model (http, https and mailto only).
Item {
    id: screen
    // The context property "model" by a name that the views' own "model" roles do not hide.
    readonly property var vm: model
    implicitWidth: 900
    implicitHeight: 600

    readonly property color sidebarBackground: "#E4E4E6"
    readonly property color selectionBackground: Qt.rgba(0, 0, 0, 0.1)

    Rectangle {
        anchors.fill: parent
        color: Theme.windowBackground
    }

    // Sidebar.
    Rectangle {
        id: sidebar
        width: 260
        height: parent.height
        color: screen.sidebarBackground

        Column {
            objectName: "loading"
            visible: screen.vm.sidebar === "loading"
            anchors.centerIn: parent
            spacing: 4
            // After a failed download nothing will end the wait: the spinner then turns
            // slowly, at next to no cost.
            Spinner {
                objectName: "spinner"
                anchors.horizontalCenter: parent.horizontalCenter
                running: parent.visible
                slow: screen.vm.ended
                scale: 0.8
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Loading Support"
                textFormat: Text.PlainText
                font.family: Theme.systemFamily
                font.pixelSize: Theme.bodySize
                color: Theme.labelColor
            }
        }

        Text {
            objectName: "empty"
            visible: screen.vm.sidebar === "empty"
            anchors.centerIn: parent
            text: "No Support items"
            textFormat: Text.PlainText
            font.family: Theme.systemFamily
            font.pixelSize: Theme.bodySize
            color: Theme.labelColor
        }

        ListView {
            id: sectionList
            objectName: "sections"
            visible: screen.vm.sidebar === "list"
            anchors.fill: parent
            anchors.margins: 10
            clip: true
            spacing: 2
            model: screen.visible && visible ? screen.vm.sections : []
            boundsBehavior: Flickable.StopAtBounds
            delegate: SidebarRow {
                width: sectionList.width
                first: modelData.first
                rest: modelData.rest
                selected: index === screen.vm.selectedIndex
                onActivated: screen.vm.invoke("select", [index])
            }
            footer: SidebarRow {
                width: sectionList.width
                first: "📨"
                rest: "Contact Support"
                onActivated: screen.vm.invoke("openMail", [])
            }
        }
    }

    Rectangle {
        x: sidebar.width
        width: 1
        height: parent.height
        color: Theme.separator
    }

    // Detail column.
    Item {
        id: detail
        x: sidebar.width + 1
        width: parent.width - x
        height: parent.height

        // The welcome page while no section is chosen.
        Column {
            objectName: "landing"
            visible: screen.vm.selectedIndex < 0
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width

            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width - 2 * 80
                Text {
                    width: parent.width
                    topPadding: 20
                    bottomPadding: 20
                    horizontalAlignment: Text.AlignHCenter
                    text: "Orvane Support"
                    textFormat: Text.PlainText
                    font.family: Theme.roundedFamily
                    font.pixelSize: Theme.titleSize
                    font.bold: true
                    color: Theme.labelColor
                }
                Text {
                    width: parent.width
                    bottomPadding: 20
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: "If you don't see your question listed, or you found a bug that you think we should fix please contact us."
                    textFormat: Text.PlainText
                    font.family: Theme.roundedFamily
                    font.pixelSize: Theme.title3Size
                    color: Theme.labelColor
                }
            }

            // "Email Support": white on the bright background, in a pill.
            Rectangle {
                id: mailButton
                anchors.horizontalCenter: parent.horizontalCenter
                width: mailLabel.implicitWidth + 2 * (12 + 8)
                height: mailLabel.implicitHeight + 2 * 12
                radius: 25
                color: "transparent"
                BrightButtonBackground {
                    anchors.fill: parent
                    radius: parent.radius
                }
                Text {
                    id: mailLabel
                    anchors.centerIn: parent
                    text: "Email Support"
                    textFormat: Text.PlainText
                    font.family: Theme.roundedFamily
                    font.pixelSize: Theme.title2Size
                    font.bold: true
                    color: "white"
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: screen.vm.invoke("openMail", [])
                }
            }
        }

        // The chosen section's entries.
        ScrollView {
            id: sectionPage
            objectName: "sectionPage"
            visible: screen.vm.selectedIndex >= 0
            anchors.fill: parent
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn

            Column {
                width: sectionPage.availableWidth
                padding: 16
                spacing: 8
                Repeater {
                    model: sectionPage.visible ? screen.vm.detailItems : []
                    delegate: FAQCell {
                        width: sectionPage.availableWidth - 32
                        title: modelData.title
                        html: modelData.html
                        onLinkActivated: (link) => screen.vm.invoke("openLink", [link])
                    }
                }
            }
        }
    }

}

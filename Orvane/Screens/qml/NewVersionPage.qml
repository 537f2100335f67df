import QtQuick
import QtQuick.Layouts
import "."

// The what's-new page: the title and subtitle (drawn one and a half times their size without
// changing the layout), the feature lines and "Continue".
Item {
    id: page
    property string title: ""
    property string subtitle: ""
    property var features: []
    signal finish()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 32
        spacing: 20

        Item { Layout.fillHeight: true }
        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 10
            EnlargedText {
                Layout.alignment: Qt.AlignHCenter
                text: page.title
                pixelSize: 54
                weight: "bold"
            }
            EnlargedText {
                Layout.alignment: Qt.AlignHCenter
                text: page.subtitle
                pixelSize: 14
                weight: "medium"
                opacity: 0.7
            }
        }
        Item { Layout.fillHeight: true }
        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 24
            Repeater {
                model: page.features
                RoundedText {
                    required property var modelData
                    Layout.alignment: Qt.AlignLeft
                    text: modelData.text
                    font.pixelSize: 32
                    weight: "medium"
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
        Item { Layout.fillHeight: true }
        PillButton {
            Layout.alignment: Qt.AlignHCenter
            text: "Continue"
            bright: true
            shadowOpacity: 0
            onClicked: page.finish()
        }
    }
}

import QtQuick
import QtQuick.Layouts
import "."

// The Shortcuts settings pane: a recorder for each of the two global shortcuts, with its label
// and description. The registrar stores what is recorded and puts it in effect at once.
Item {
    id: pane
    implicitWidth: screenModel.contentWidth
    implicitHeight: rows.implicitHeight + 2 * 20

    readonly property var screenModel: model
    readonly property var labels: ({
        "toggleOrvane": "Toggle Orvane:",
        "toggleEclipse": "Toggle Eclipse:"
    })
    readonly property var descriptions: ({
        "toggleOrvane": "Toggle Orvane on and off.",
        "toggleEclipse": "Toggle Eclipse mode on and off to make your screen even darker at night."
    })

    Rectangle {
        anchors.fill: parent
        color: Theme.windowBackground
    }

    GridLayout {
        id: rows
        anchors.horizontalCenter: parent.horizontalCenter
        y: 20
        width: parent.width - 2 * 30
        columns: 2
        columnSpacing: 8
        rowSpacing: 16

        // One row per recorder, by place: a recorder's row stays the same item while its
        // record changes (it must keep the keyboard focus while it records).
        Repeater {
            model: screenModel.recorders.length
            delegate: Text {
                required property int index
                readonly property var modelData: screenModel.recorders[index]
                Layout.row: index
                Layout.column: 0
                Layout.alignment: Qt.AlignRight | Qt.AlignBaseline
                text: pane.labels[modelData.name] || ""
                textFormat: Text.PlainText
                font.family: Theme.systemFamily
                font.pixelSize: Theme.bodySize
                color: Theme.labelColor
            }
        }
        Repeater {
            model: screenModel.recorders.length
            delegate: Column {
                required property int index
                readonly property var modelData: screenModel.recorders[index]
                Layout.row: index
                Layout.column: 1
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignLeft | Qt.AlignBaseline
                baselineOffset: field.baselineOffset
                spacing: 6
                ShortcutRecorderField {
                    id: field
                    objectName: "recorder-" + modelData.name
                    text: modelData.text
                    recording: modelData.recording
                    hasShortcut: modelData.hasShortcut
                    onStartRecording: screenModel.invoke("startRecording", [modelData.name])
                    onStopRecording: screenModel.invoke("stopRecording", [modelData.name])
                    onCleared: screenModel.invoke("clear", [modelData.name])
                    onChordPressed: (keyCode, modifiers) =>
                        screenModel.invoke("keyDown", [modelData.name, keyCode, modifiers])
                }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: pane.descriptions[modelData.name] || ""
                    textFormat: Text.PlainText
                    font.family: Theme.systemFamily
                    font.pixelSize: Theme.descriptionSize
                    color: Theme.secondaryLabelColor
                }
            }
        }
    }
}

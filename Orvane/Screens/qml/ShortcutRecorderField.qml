import QtQuick
import Orvane.Desktop
import "."

// The recorder control of one global shortcut: shows the shortcut in effect (or invites a
// recording), records the next chord when clicked (Escape cancels, Delete clears), and clears
// with its button. Keys reach it only while it records; the model decides what a chord does.
Item {
    id: recorder
    property string text
    property bool recording: false
    property bool hasShortcut: false
    signal startRecording()
    signal stopRecording()
    signal cleared()
    signal chordPressed(int keyCode, int modifiers)

    implicitWidth: 170
    implicitHeight: 24
    baselineOffset: label.y + label.baselineOffset

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Theme.controlBackground
        border.width: recorder.recording ? 2 : 1
        border.color: recorder.recording ? Theme.systemBlue : "#C4C4C4"
    }

    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        x: (parent.width - width) / 2
        width: parent.width - 2 * 22
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: recorder.recording ? "Type Shortcut" : recorder.hasShortcut ? recorder.text : "Record Shortcut"
        textFormat: Text.PlainText
        font.family: Theme.systemFamily
        font.pixelSize: Theme.bodySize
        color: recorder.recording || !recorder.hasShortcut ? Theme.secondaryLabelColor : Theme.labelColor
    }

    MouseArea {
        anchors.fill: parent
        onClicked: recorder.recording ? recorder.stopRecording() : recorder.startRecording()
    }

    Image {
        id: clearButton
        objectName: "clear"
        visible: recorder.hasShortcut && !recorder.recording
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 14
        sourceSize: Qt.size(28, 28)
        source: "images/recorder-clear.svg"
        MouseArea {
            anchors.fill: parent
            anchors.margins: -3
            onClicked: recorder.cleared()
        }
    }

    // Takes the keys while recording: each by position, with the modifiers as the grabs read
    // them.
    KeyChordField {
        anchors.fill: parent
        capturing: recorder.recording
        onChordPressed: (keyCode, modifiers) => recorder.chordPressed(keyCode, modifiers)
        onFocusLost: recorder.stopRecording()
    }
}

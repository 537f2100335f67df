import QtQuick
import Orvane.Desktop
import "."

// The recorder control of one global shortcut: shows the shortcut in effect (or invites a
// recording), records the next chord when clicked (Escape cancels, Delete clears), and clears
// with its button. Keys reach it only while it records; the pane's model decides what a chord
// does. `record` is the recorder's record of the model ("name", "text", "recording",
// "hasShortcut").
Item {
    id: recorder
    property var vm
    property var record
    readonly property string name: record ? record.name : ""
    readonly property bool recording: record ? record.recording : false
    readonly property bool hasShortcut: record ? record.hasShortcut : false
    // What it shows.
    readonly property string text: recording ? qsTr("Type Shortcut")
                                             : hasShortcut ? record.text : qsTr("Record Shortcut")

    implicitWidth: 170
    implicitHeight: 24
    baselineOffset: label.y + label.baselineOffset

    function invoke(action, extra) {
        vm.invoke(action, [name].concat(extra || []))
    }

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Theme.controlBackground
        border.width: recorder.recording ? 2 : 1
        border.color: recorder.recording ? Theme.accentColor : Theme.controlBorder
    }

    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        x: (parent.width - width) / 2
        width: parent.width - 2 * 22
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: recorder.text
        textFormat: Text.PlainText
        font.family: Theme.systemFamily
        font.pixelSize: Theme.bodySize
        color: recorder.recording || !recorder.hasShortcut ? Theme.secondaryLabelColor : Theme.labelColor
    }

    MouseArea {
        anchors.fill: parent
        onClicked: recorder.invoke(recorder.recording ? "stopRecording" : "startRecording")
    }

    Image {
        objectName: "clear"
        visible: recorder.hasShortcut && !recorder.recording
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 14
        sourceSize: Qt.size(28, 28)
        source: Theme.symbol("recorder-clear")
        MouseArea {
            anchors.fill: parent
            anchors.margins: -3
            onClicked: recorder.invoke("clear")
        }
    }

    // Takes the keys while recording: each by position, with the modifiers as the grabs read
    // them.
    KeyChordField {
        anchors.fill: parent
        capturing: recorder.recording
        onChordPressed: (keyCode, modifiers) => recorder.invoke("keyDown", [keyCode, modifiers])
        onFocusLost: recorder.invoke("stopRecording")
    }
}

import QtQuick
import "."

// The Shortcuts settings pane: a recorder for each of the two global shortcuts, with its
// description. The registrar stores what is recorded and puts it in effect at once.
SettingsContainer {
    id: pane
    readonly property var vm: model
    contentWidth: vm.contentWidth
    minimumLabelWidth: 0

    // A recorder's record ("name", "text", "recording", "hasShortcut", "note") by name.
    function recorder(name) {
        const recorders = vm.recorders
        for (let i = 0; i < recorders.length; ++i) {
            if (recorders[i].name === name)
                return recorders[i]
        }
        return { "name": name, "text": "", "recording": false, "hasShortcut": false, "note": "" }
    }

    SettingsSection {
        title: qsTr("Toggle Orvane:")
        ShortcutRecorderField {
            objectName: "recorder-toggleOrvane"
            vm: pane.vm
            record: pane.recorder("toggleOrvane")
        }
        // Why a chord typed into the recorder was refused, while it records; else the description.
        SettingsDescription {
            objectName: "description-toggleOrvane"
            readonly property string note: pane.recorder("toggleOrvane").note || ""
            text: note !== "" ? note : qsTr("Toggle Orvane on and off.")
            textFormat: Text.PlainText
        }
    }

    SettingsSection {
        title: qsTr("Toggle Eclipse:")
        ShortcutRecorderField {
            objectName: "recorder-toggleEclipse"
            vm: pane.vm
            record: pane.recorder("toggleEclipse")
        }
        SettingsDescription {
            objectName: "description-toggleEclipse"
            readonly property string note: pane.recorder("toggleEclipse").note || ""
            text: note !== "" ? note : qsTr("Toggle Eclipse mode on and off to make your screen even darker at night.")
            textFormat: Text.PlainText
        }
    }
}

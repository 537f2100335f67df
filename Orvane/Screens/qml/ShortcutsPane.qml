import QtQuick
import "."

// The Shortcuts settings pane: a recorder for each of the two global shortcuts, with its
// description. The registrar stores what is recorded and puts it in effect at once.
SettingsContainer {
    id: pane
    readonly property var vm: model
    contentWidth: vm.contentWidth
    minimumLabelWidth: 0

    // A recorder's record ("name", "text", "recording", "hasShortcut") by name.
    function recorder(name) {
        const recorders = vm.recorders
        for (let i = 0; i < recorders.length; ++i) {
            if (recorders[i].name === name)
                return recorders[i]
        }
        return { "name": name, "text": "", "recording": false, "hasShortcut": false }
    }

    SettingsSection {
        title: qsTr("Toggle Orvane:")
        ShortcutRecorderField {
            objectName: "recorder-toggleOrvane"
            vm: pane.vm
            record: pane.recorder("toggleOrvane")
        }
        SettingsDescription { text: qsTr("Toggle Orvane on and off.") }
    }

    SettingsSection {
        title: qsTr("Toggle Eclipse:")
        ShortcutRecorderField {
            objectName: "recorder-toggleEclipse"
            vm: pane.vm
            record: pane.recorder("toggleEclipse")
        }
        SettingsDescription { text: qsTr("Toggle Eclipse mode on and off to make your screen even darker at night.") }
    }
}

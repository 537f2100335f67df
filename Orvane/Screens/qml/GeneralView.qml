import QtQuick
import "."

// The General settings pane: six labelled rows, each control with its description.
SettingsContainer {
    id: pane
    readonly property var vm: model
    contentWidth: vm.contentWidth

    function indexOfText(items, text) {
        for (let i = 0; i < items.length; ++i) {
            if (items[i].text === text)
                return i
        }
        return -1
    }

    SettingsSection {
        title: qsTr("Launch at Login:")
        OrvanePopUpButton {
            width: 230
            Accessible.name: qsTr("Launch at Login")
            textRole: "text"
            model: pane.vm.launchTypeItems
            currentIndex: pane.indexOfText(pane.vm.launchTypeItems, pane.vm.launchType)
            onActivated: index => pane.vm.launchType = pane.vm.launchTypeItems[index].text
        }
        SettingsDescription { text: qsTr("Control how Orvane behaves when you restart your Mac.") }
    }

    SettingsSection {
        title: qsTr("Use Displays:")
        OrvanePopUpButton {
            width: 230
            Accessible.name: qsTr("Use Displays")
            textRole: "text"
            model: pane.vm.useDisplayTypesItems
            currentIndex: pane.indexOfText(pane.vm.useDisplayTypesItems, pane.vm.useDisplayTypes)
            onActivated: index => pane.vm.useDisplayTypes = pane.vm.useDisplayTypesItems[index].text
        }
        SettingsDescription { text: qsTr("Control which Displays Orvane is enabled on.") }
    }

    SettingsSection {
        title: qsTr("Dock Icon:")
        OrvaneCheckBox {
            text: qsTr("Show Dock Icon")
            checked: pane.vm.showDockIcon
            onToggled: pane.vm.showDockIcon = checked
        }
        SettingsDescription { text: qsTr("Show an icon for Orvane in your dock") }
    }

    SettingsSection {
        title: qsTr("Sync Brightness:")
        OrvaneCheckBox {
            text: qsTr("Sync Brightness")
            checked: pane.vm.syncBrightness
            onToggled: pane.vm.syncBrightness = checked
        }
        SettingsDescription { text: qsTr("Synchronise brightness between all your Displays") }
    }

    SettingsSection {
        title: qsTr("Orvane Indicator:")
        OrvaneCheckBox {
            text: qsTr("Hide Orvane Indicator")
            checked: pane.vm.hideOrvaneIndicator
            onToggled: pane.vm.hideOrvaneIndicator = checked
        }
        SettingsDescription { text: qsTr("Hide the circular Orvane icon when changing brightness") }
    }

    SettingsSection {
        title: qsTr("Fallback HDR Mode:")
        OrvaneCheckBox {
            text: qsTr("Fallback HDR Mode")
            checked: pane.vm.useWhiteFallback
            onToggled: pane.vm.useWhiteFallback = checked
        }
        SettingsDescription { text: qsTr("Only enable this if you are having issues.") }
    }
}

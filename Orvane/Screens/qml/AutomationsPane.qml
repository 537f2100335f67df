import QtQuick
import "."

// The Automations settings pane: the battery, time and Low Power Mode rules.
SettingsContainer {
    id: pane
    readonly property var vm: model
    contentWidth: vm.contentWidth

    SettingsSection {
        title: qsTr("Battery:")
        OrvaneCheckBox {
            text: qsTr("Turn off Orvane below battery percentage")
            enabled: pane.vm.batteryRuleAvailable
            checked: pane.vm.turnOffBelowBattery
            onToggled: pane.vm.turnOffBelowBattery = checked
        }
        LabeledPopUp {
            width: 200
            label: qsTr("Turn off below:")
            items: pane.vm.thresholdItems
            value: pane.vm.turnOffBelowBatteryPercentage
            enabled: pane.vm.thresholdPickerEnabled
            onChosen: value => pane.vm.turnOffBelowBatteryPercentage = value
        }
    }

    SettingsSection {
        title: qsTr("Time:")
        OrvaneCheckBox {
            text: qsTr("Turn Orvane off after time")
            checked: pane.vm.autoTurnOffEnabled
            onToggled: pane.vm.autoTurnOffEnabled = checked
        }
        LabeledPopUp {
            width: 200
            label: qsTr("Turn off after:")
            items: pane.vm.minutesItems
            value: pane.vm.autoTurnOffAfterMinutes
            enabled: pane.vm.minutesPickerEnabled
            onChosen: value => pane.vm.autoTurnOffAfterMinutes = value
        }
    }

    SettingsSection {
        title: qsTr("Low Power Mode:")
        OrvaneCheckBox {
            text: qsTr("Disable on Low Power Mode")
            checked: pane.vm.turnOffOnLowPowerMode
            onToggled: pane.vm.turnOffOnLowPowerMode = checked
        }
    }
}

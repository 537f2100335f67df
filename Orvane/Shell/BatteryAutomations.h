#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Notifications.h"
#include "Platform/Observation.h"
#include "Platform/Preferences.h"

namespace orvane {

class Battery;

// The battery automations: the boost stops at or below a charge ("turnOffBelowBattery" with
// "turnOffBelowBatteryPercentage"), and when Low Power Mode turns on ("turnOffOnLowPowerMode").
// Each rule posts "stopOrvane" with no object and no user info. The settings are read at each
// value, not watched. Main loop only.
class BatteryAutomations {
 public:
  BatteryAutomations(Battery& battery, platform::Preferences& defaults, platform::NotificationCenter& center);
  BatteryAutomations(const BatteryAutomations&) = delete;
  BatteryAutomations& operator=(const BatteryAutomations&) = delete;

  // Subscribes the two rules to the monitor; each runs at once with the current value and then
  // at every value the monitor publishes. Called once, when a monitor reports a battery.
  void subscribeToBattery();
  // The battery rule: with "turnOffBelowBattery" on, a charge at or below the threshold stops
  // the boost, whatever the charge state.
  void batteryPercentageChanged(std::int64_t percentage);
  // The Low Power Mode rule: with "turnOffOnLowPowerMode" on, entering Low Power Mode stops the
  // boost; leaving it does nothing.
  void lowPowerModeChanged(bool isLowPowerModeEnabled);

 private:
  Battery& battery_;
  platform::NotificationCenter& center_;
  platform::PreferenceProperty<bool> turnOffBelowBatteryDefaults_;
  platform::PreferenceProperty<std::int64_t> turnOffBelowBatteryPercentageDefaults_;
  platform::PreferenceProperty<bool> turnOffOnLowPowerModeDefaults_;
  // The subscriptions, kept for the automations' life.
  std::vector<platform::Observation> cancellables_;
};

}  // namespace orvane

#include "Orvane/Shell/BatteryAutomations.h"

#include <string>

#include "Orvane/Engine/NotificationNames.h"
#include "Orvane/Engine/PreferenceKeys.h"
#include "Orvane/Shell/Battery.h"

namespace orvane {

BatteryAutomations::BatteryAutomations(Battery& battery, platform::Preferences& defaults,
                                       platform::NotificationCenter& center)
    : battery_(battery),
      center_(center),
      turnOffBelowBatteryDefaults_(preference_keys::turnOffBelowBattery.in(defaults)),
      turnOffBelowBatteryPercentageDefaults_(preference_keys::turnOffBelowBatteryPercentage.in(defaults)),
      turnOffOnLowPowerModeDefaults_(preference_keys::turnOffOnLowPowerMode.in(defaults)) {}

void BatteryAutomations::subscribeToBattery() {
  // Each rule runs at once with the current value. At launch the engine does not listen to
  // "stopOrvane" yet, so a charge already low takes effect at the next change.
  cancellables_.push_back(
      battery_.percentage().sink([this](const std::int64_t& percentage) { batteryPercentageChanged(percentage); }));
  cancellables_.push_back(
      battery_.isLowPowerModeEnabled().sink([this](const bool& enabled) { lowPowerModeChanged(enabled); }));
}

void BatteryAutomations::batteryPercentageChanged(std::int64_t percentage) {
  // The charge state is not consulted: a Mac charging at a low level stops again at every change.
  if (turnOffBelowBatteryDefaults_.get() && turnOffBelowBatteryPercentageDefaults_.get() >= percentage) {
    center_.post(std::string(notification_names::stopOrvane));
  }
}

void BatteryAutomations::lowPowerModeChanged(bool isLowPowerModeEnabled) {
  if (turnOffOnLowPowerModeDefaults_.get() && isLowPowerModeEnabled) {
    center_.post(std::string(notification_names::stopOrvane));
  }
}

}  // namespace orvane

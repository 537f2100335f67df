// The battery automations: stop the boost at or below a charge, and when Low Power Mode turns on.
#include <string>

#include "Orvane/Engine/NotificationNames.h"
#include "Orvane/Shell/AppDelegate.h"
#include "Orvane/Shell/Battery.h"

namespace orvane {

void AppDelegate::subscribeToBattery() {
  // Each rule runs at once with the current value. At launch the engine does not listen to
  // "stopOrvane" yet, so a charge already low takes effect at the next change.
  cancellables_.push_back(
      battery_->percentage().sink([this](const std::int64_t& percentage) { batteryPercentageChanged(percentage); }));
  cancellables_.push_back(
      battery_->isLowPowerModeEnabled().sink([this](const bool& enabled) { lowPowerModeChanged(enabled); }));
}

void AppDelegate::batteryPercentageChanged(std::int64_t percentage) {
  // The charge state is not consulted: a Mac charging at a low level stops again at every change.
  if (turnOffBelowBatteryDefaults_.get() && turnOffBelowBatteryPercentageDefaults_.get() >= percentage) {
    platform_.center.post(std::string(notification_names::stopOrvane));
  }
}

void AppDelegate::lowPowerModeChanged(bool isLowPowerModeEnabled) {
  if (turnOffOnLowPowerModeDefaults_.get() && isLowPowerModeEnabled) {
    platform_.center.post(std::string(notification_names::stopOrvane));
  }
}

}  // namespace orvane

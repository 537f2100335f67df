#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Observation.h"
#include "Platform/Platform.h"
#include "Platform/Preferences.h"

namespace orvane {

class Battery;
class OrvaneMain;
class UnsupportedAppsChecker;

// The application's delegate: the hub of the shell. It owns the shell's long-lived services
// (the battery monitor, the unsupported-apps checker) and turns platform events into the
// application's notification names; it talks to the engine almost only through those names.
// Main loop only. Its methods are spread over files named by concern (AppDelegateBattery.cpp…).
class AppDelegate {
 public:
  // Builds the battery monitor, the automations' settings and the unsupported-apps checker
  // (which starts watching at once), in that order, around the given engine.
  AppDelegate(const platform::Platform& platform, std::shared_ptr<OrvaneMain> orvaneMain);
  ~AppDelegate();
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  // ---- Battery automations (AppDelegateBattery.cpp) ----
  // Subscribes the two rules to the delegate's monitor; each runs at once with the current
  // value and then at every value the monitor publishes. Called once, when a monitor reports a
  // battery.
  void subscribeToBattery();
  // The battery rule: with "turnOffBelowBattery" on, a charge at or below the threshold stops
  // the boost, whatever the charge state.
  void batteryPercentageChanged(std::int64_t percentage);
  // The Low Power Mode rule: with "turnOffOnLowPowerMode" on, entering Low Power Mode stops the
  // boost; leaving it does nothing.
  void lowPowerModeChanged(bool isLowPowerModeEnabled);

  Battery& battery() { return *battery_; }
  UnsupportedAppsChecker& unsupportedAppsChecker() { return *unsupportedAppsChecker_; }
  OrvaneMain& orvaneMain() { return *orvaneMain_; }
  const platform::Platform& platform() const { return platform_; }

 private:
  platform::Platform platform_;
  std::unique_ptr<Battery> battery_;
  // The battery subscriptions, kept for the life of the delegate.
  std::vector<platform::Observation> cancellables_;
  platform::PreferenceProperty<bool> turnOffBelowBatteryDefaults_;
  platform::PreferenceProperty<std::int64_t> turnOffBelowBatteryPercentageDefaults_;
  platform::PreferenceProperty<bool> turnOffOnLowPowerModeDefaults_;
  std::shared_ptr<OrvaneMain> orvaneMain_;
  std::unique_ptr<UnsupportedAppsChecker> unsupportedAppsChecker_;
};

}  // namespace orvane

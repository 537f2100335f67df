#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Orvane/Screens/Mirror.h"
#include "Orvane/Screens/ViewModelTable.h"
#include "Platform/Preferences.h"

namespace orvane {

// What the Automations pane asks of the shell's battery monitor.
class BatteryProbe {
 public:
  virtual ~BatteryProbe() = default;
  virtual bool hasBattery() const = 0;
  // False when the charge state reads as unknown now.
  virtual bool isStateKnown() const = 0;
};
using BatteryProbeFactory = std::function<std::unique_ptr<BatteryProbe>()>;

// The Automations settings pane: stop the boost at or below a battery percentage, after a
// number of minutes, and when Low Power Mode turns on. It only writes the preferences (the
// battery automations and the engine's auto-off timer read them when they act). Mirrors are
// loaded every time the pane is shown and written back when they change; a stored value that
// no picker item has (7) is kept as it is. Main loop only.
//
// Properties: contentWidth; turnOffBelowBattery, turnOffBelowBatteryPercentage,
// turnOffOnLowPowerMode, autoTurnOffEnabled, autoTurnOffAfterMinutes (writable);
// batteryRuleAvailable, thresholdPickerEnabled, minutesPickerEnabled; thresholdItems,
// minutesItems (records with "value" and "text"). Actions: paneShown.
class AutomationsPane final : public ViewModelTable {
 public:
  static constexpr double kContentWidth = 450;

  // Makes the pane's own battery monitor with the factory.
  AutomationsPane(platform::Preferences& standard, const BatteryProbeFactory& makeBattery);
  ~AutomationsPane() override;

  void paneShown();

  bool turnOffBelowBattery() const { return turnOffBelowBattery_.get(); }
  std::int64_t turnOffBelowBatteryPercentage() const { return turnOffBelowBatteryPercentage_.get(); }
  bool turnOffOnLowPowerMode() const { return turnOffOnLowPowerMode_.get(); }
  bool autoTurnOffEnabled() const { return autoTurnOffEnabled_.get(); }
  std::int64_t autoTurnOffAfterMinutes() const { return autoTurnOffAfterMinutes_.get(); }

  // Enabling rules, read afresh each time the rows are built.
  bool batteryRuleAvailable() const;
  bool thresholdPickerEnabled() const { return turnOffBelowBattery(); }
  bool minutesPickerEnabled() const { return autoTurnOffEnabled(); }

  // The pickers' items: 5, 10 ... 95 shown as "N%", and 5, 10 ... 120 shown as "N minutes".
  static ViewRecords thresholdItems();
  static ViewRecords minutesItems();

  void setTurnOffBelowBattery(bool value);
  void setTurnOffBelowBatteryPercentage(std::int64_t value);
  void setTurnOffOnLowPowerMode(bool value);
  void setAutoTurnOffEnabled(bool value);
  void setAutoTurnOffAfterMinutes(std::int64_t value);

 private:
  void defineTable();

  std::unique_ptr<BatteryProbe> battery_;
  platform::PreferenceProperty<bool> turnOffBelowBatteryDefaults_;
  platform::PreferenceProperty<std::int64_t> turnOffBelowBatteryPercentageDefaults_;
  platform::PreferenceProperty<bool> turnOffOnLowPowerModeDefaults_;
  platform::PreferenceProperty<bool> autoTurnOffEnabledDefaults_;
  platform::PreferenceProperty<std::int64_t> autoTurnOffAfterMinutesDefaults_;

  Mirror<bool> turnOffBelowBattery_;
  Mirror<std::int64_t> turnOffBelowBatteryPercentage_;
  Mirror<bool> turnOffOnLowPowerMode_;
  Mirror<bool> autoTurnOffEnabled_;
  Mirror<std::int64_t> autoTurnOffAfterMinutes_;
};

}  // namespace orvane

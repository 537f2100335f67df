/*
 * Connects the Automations pane's five settings to the preferences: each Mirror starts at a
 * default (false, 10, false, false, 20), and its callback writes a new value to the matching
 * PreferenceProperty. paneShown loads all five mirrors from their preferences with assign and then
 * calls changed(); the setters go through edit. The table's writable properties read view values
 * with the current value as the fallback, and the two picker lists are built in steps of five.
 */
#include "Orvane/Screens/AutomationsPane.h"

#include <string>

#include "Orvane/Engine/PreferenceKeys.h"

namespace orvane {
namespace {

// Values run 5, 10, ... up to last, each paired with its number followed by unit: 95 gives 19
// items from "5%" to "95%", and 120 gives 24 items ending "120 minutes". A last under 5 gives
// none.
ViewRecords numberItems(std::int64_t last, const char* unit) {
  ViewRecords items;
  for (std::int64_t n = 5; n <= last; n += 5)
    items.push_back({{"value", n}, {"text", std::to_string(n) + unit}});
  return items;
}

}  // namespace

// An empty factory leaves battery_ null, which batteryRuleAvailable reads as no battery rule.
AutomationsPane::AutomationsPane(platform::Preferences& standard, const BatteryProbeFactory& makeBattery)
    : battery_(makeBattery ? makeBattery() : nullptr),
      turnOffBelowBatteryDefaults_(preference_keys::turnOffBelowBattery.in(standard)),
      turnOffBelowBatteryPercentageDefaults_(preference_keys::turnOffBelowBatteryPercentage.in(standard)),
      turnOffOnLowPowerModeDefaults_(preference_keys::turnOffOnLowPowerMode.in(standard)),
      autoTurnOffEnabledDefaults_(preference_keys::autoTurnOffEnabled.in(standard)),
      autoTurnOffAfterMinutesDefaults_(preference_keys::autoTurnOffAfterMinutes.in(standard)),
      turnOffBelowBattery_(false, [this](bool v) { turnOffBelowBatteryDefaults_.set(v); }),
      turnOffBelowBatteryPercentage_(
          10, [this](std::int64_t v) { turnOffBelowBatteryPercentageDefaults_.set(v); }),
      turnOffOnLowPowerMode_(false, [this](bool v) { turnOffOnLowPowerModeDefaults_.set(v); }),
      autoTurnOffEnabled_(false, [this](bool v) { autoTurnOffEnabledDefaults_.set(v); }),
      autoTurnOffAfterMinutes_(20, [this](std::int64_t v) { autoTurnOffAfterMinutesDefaults_.set(v); }) {
  defineTable();
}

AutomationsPane::~AutomationsPane() = default;

void AutomationsPane::defineTable() {
  defineProperty("contentWidth", [] { return kContentWidth; });
  defineProperty(
      "turnOffBelowBattery", [this] { return turnOffBelowBattery(); },
      [this](const ViewValue& v) { setTurnOffBelowBattery(viewBool(v, turnOffBelowBattery())); });
  defineProperty(
      "turnOffBelowBatteryPercentage", [this] { return turnOffBelowBatteryPercentage(); },
      [this](const ViewValue& v) {
        // No range check here: any integer reaches the mirror, even one that no picker item holds.
        setTurnOffBelowBatteryPercentage(viewInteger(v, turnOffBelowBatteryPercentage()));
      });
  defineProperty(
      "turnOffOnLowPowerMode", [this] { return turnOffOnLowPowerMode(); },
      [this](const ViewValue& v) { setTurnOffOnLowPowerMode(viewBool(v, turnOffOnLowPowerMode())); });
  defineProperty(
      "autoTurnOffEnabled", [this] { return autoTurnOffEnabled(); },
      [this](const ViewValue& v) { setAutoTurnOffEnabled(viewBool(v, autoTurnOffEnabled())); });
  defineProperty(
      "autoTurnOffAfterMinutes", [this] { return autoTurnOffAfterMinutes(); },
      [this](const ViewValue& v) { setAutoTurnOffAfterMinutes(viewInteger(v, autoTurnOffAfterMinutes())); });
  // Read-only: computed at each read, with no setter.
  defineProperty("batteryRuleAvailable", [this] { return batteryRuleAvailable(); });
  defineProperty("thresholdPickerEnabled", [this] { return thresholdPickerEnabled(); });
  defineProperty("minutesPickerEnabled", [this] { return minutesPickerEnabled(); });
  // The lists are static, so these lambdas capture nothing.
  defineProperty("thresholdItems", [] { return thresholdItems(); });
  defineProperty("minutesItems", [] { return minutesItems(); });
  defineAction("paneShown", [this](const std::vector<ViewScalar>&) { paneShown(); });
}

void AutomationsPane::paneShown() {
  // The battery row loads the Low Power Mode rule too; then the time row.
  turnOffBelowBattery_.assign(turnOffBelowBatteryDefaults_.get());
  turnOffBelowBatteryPercentage_.assign(turnOffBelowBatteryPercentageDefaults_.get());
  turnOffOnLowPowerMode_.assign(turnOffOnLowPowerModeDefaults_.get());
  autoTurnOffEnabled_.assign(autoTurnOffEnabledDefaults_.get());
  autoTurnOffAfterMinutes_.assign(autoTurnOffAfterMinutesDefaults_.get());
  // One changed() after all five loads, not one per mirror.
  changed();
}

bool AutomationsPane::batteryRuleAvailable() const {
  // False when the probe is missing, when there is no battery, or when the charge state is
  // unknown; the checks run in that order and stop at the first that fails.
  return battery_ && battery_->hasBattery() && battery_->isStateKnown();
}

ViewRecords AutomationsPane::thresholdItems() {
  return numberItems(95, "%");
}
ViewRecords AutomationsPane::minutesItems() {
  return numberItems(120, " minutes");
}

// Each setter hands its value to edit together with the matching mirror.
void AutomationsPane::setTurnOffBelowBattery(bool value) {
  edit(turnOffBelowBattery_, value);
}
void AutomationsPane::setTurnOffBelowBatteryPercentage(std::int64_t value) {
  edit(turnOffBelowBatteryPercentage_, value);
}
void AutomationsPane::setTurnOffOnLowPowerMode(bool value) {
  edit(turnOffOnLowPowerMode_, value);
}
void AutomationsPane::setAutoTurnOffEnabled(bool value) {
  edit(autoTurnOffEnabled_, value);
}
void AutomationsPane::setAutoTurnOffAfterMinutes(std::int64_t value) {
  edit(autoTurnOffAfterMinutes_, value);
}

}  // namespace orvane

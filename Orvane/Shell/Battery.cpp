/*
 * Publishes the internal battery's charge, its charging state and Low Power Mode as observable
 * values. Without an internal battery, or without the smart-battery service, nothing is read or
 * observed. Power-source changes are rebroadcast on the notification centre, and two observers of
 * that notification read the charge and the state again. Low Power Mode is set from the platform's
 * power-state callbacks.
 */
#include "Orvane/Shell/Battery.h"

#include <algorithm>
#include <string>

#include "Orvane/Engine/NotificationNames.h"

namespace orvane {

namespace {

bool isInternalBattery(const platform::PowerSourceDescription& source) {
  const auto type = source.find(platform::kPowerSourceTypeKey);
  // It needs the type key holding a string equal to the internal-battery type.
  if (type == source.end()) return false;
  const auto* text = std::get_if<std::string>(&type->second);
  return text != nullptr && *text == platform::kInternalBatteryType;
}

std::optional<std::int64_t> asInteger(const std::optional<platform::Value>& value) {
  // A value of another type gives nullopt, the same as an absent one.
  if (!value) return std::nullopt;
  if (const auto* integer = std::get_if<std::int64_t>(&*value)) return *integer;
  return std::nullopt;
}

std::optional<bool> asBool(const std::optional<platform::Value>& value) {
  if (!value) return std::nullopt;
  if (const auto* flag = std::get_if<bool>(&*value)) return *flag;
  return std::nullopt;
}

}  // namespace

Battery::Battery(const platform::Platform& platform) : platform_(platform) {
  // Presence comes from the power sources themselves: the hardware model's name says nothing
  // reliable about a battery (portables are named like desktops now, and no other system's
  // laptops carry the name).
  const auto sources = platform_.powerSources.powerSourcesInfo();
  if (!sources || std::none_of(sources->begin(), sources->end(), isInternalBattery)) {
    // This is the only place hasBattery_ is written. A missing service returns later without
    // touching it.
    hasBattery_ = false;
    return;
  }
  service_ = platform_.powerSources.smartBattery();
  if (!service_) return;

  // The change callback knows nothing of this monitor: every power-source change is announced
  // to every monitor, through the default centre.
  platform::NotificationCenter& center = platform_.center;
  changeSource_ = platform_.powerSources.observePowerSourceChanges(
      [&center](const platform::PowerSourcesChange&) {
        center.post(std::string(notification_names::batteryStatusChanged));
      });

  // An unreadable first charge becomes 0. Later readings without one are dropped instead.
  percentage_.set(asInteger(powerSourceValue(platform::kCurrentCapacityKey)).value_or(0));
  state_.set(readState());

  // Low Power Mode is published only when the power state changes.
  lowPowerModePublisher_ = platform_.lowPowerMode.observePowerStateChanges(
      [this](const platform::PowerStateChange&) {
        isLowPowerModeEnabled_.set(platform_.lowPowerMode.isLowPowerModeEnabled());
      });
  const std::string_view name = notification_names::batteryStatusChanged;
  // Two observers of one name: the charge is read first, then the state.
  statusChanges_.push_back(center.addObserver(name, [this](const platform::Notification&) {
    // A reading without a whole-number charge is dropped, not published as 0.
    if (auto capacity = asInteger(powerSourceValue(platform::kCurrentCapacityKey)))
      percentage_.set(*capacity);
  }));
  statusChanges_.push_back(
      center.addObserver(name, [this](const platform::Notification&) { state_.set(readState()); }));
}

Battery::~Battery() {
  // The centre observations go before any other member is destroyed.
  statusChanges_.clear();
}

BatteryState Battery::readState() const {
  // All three properties must be booleans, or the state is unknown. Fully charged and plugged in
  // wins over charging. A battery charging but not full gives charging, and one neither full nor
  // charging gives discharging.
  if (!service_) return BatteryState::unknown;
  const auto isCharging = asBool(service_->property(platform::kIsChargingProperty));
  if (!isCharging) return BatteryState::unknown;
  const auto externalConnected = asBool(service_->property(platform::kExternalConnectedProperty));
  if (!externalConnected) return BatteryState::unknown;
  const auto fullyCharged = asBool(service_->property(platform::kFullyChargedProperty));
  if (!fullyCharged) return BatteryState::unknown;
  if (*fullyCharged && *externalConnected) return BatteryState::chargedAndPlugged;
  if (*isCharging) return BatteryState::charging;
  return BatteryState::discharging;
}

std::optional<platform::Value> Battery::powerSourceValue(std::string_view key) const {
  // The sources are queried anew on each call, and only the first entry is read.
  const auto sources = platform_.powerSources.powerSourcesInfo();
  if (!sources || sources->empty()) return std::nullopt;
  const auto& first = sources->front();
  if (auto it = first.find(key); it != first.end()) return it->second;
  return std::nullopt;
}

}  // namespace orvane

#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "Orvane/Engine/RawTextEnum.h"
#include "Platform/Observation.h"
#include "Platform/Platform.h"
#include "Platform/Published.h"

namespace orvane {

// The battery's charge state.
enum class BatteryState { chargedAndPlugged, charging, discharging, unknown };

template <>
struct RawTextCases<BatteryState> {
  static constexpr std::array<std::pair<BatteryState, std::string_view>, 4> cases = {{
      {BatteryState::chargedAndPlugged, "Charged & Plugged"},
      {BatteryState::charging, "Charging"},
      {BatteryState::discharging, "Discharging"},
      {BatteryState::unknown, "Unknown"},
  }};
};

// The battery monitor: the charge in percent, the charge state and whether Low Power Mode is on,
// published for the automations and the settings. It reads the power sources once when it is
// made and again at every "batteryStatusChanged", which its change source posts on the default
// centre at every power-source change (so two live monitors each re-read twice per change).
// Low Power Mode starts false and follows the system's power-state changes only; it is not read
// when the monitor is made. Main loop only.
//
// A machine counts as having a battery when its power sources include an internal battery. A
// machine with a battery but without the smart-battery registry entry gets no updates at all:
// charge 0, state unknown.
class Battery {
 public:
  explicit Battery(const platform::Platform& platform);
  // Removes the change source and releases the registry entry.
  ~Battery();
  Battery(const Battery&) = delete;
  Battery& operator=(const Battery&) = delete;

  bool hasBattery() const { return hasBattery_; }
  // Whether the smart-battery registry entry is held.
  bool hasService() const { return service_ != nullptr; }

  const platform::Published<std::int64_t>& percentage() const { return percentage_; }
  const platform::Published<BatteryState>& state() const { return state_; }
  const platform::Published<bool>& isLowPowerModeEnabled() const { return isLowPowerModeEnabled_; }

  // The charge state from the registry entry now: unknown without the entry or when any of its
  // three flags is missing or not a Bool.
  BatteryState readState() const;
  // The key's value in a fresh reading of the first power source's description.
  std::optional<platform::Value> powerSourceValue(std::string_view key) const;

 private:
  platform::Platform platform_;
  bool hasBattery_ = true;
  std::unique_ptr<platform::SmartBatteryEntry> service_;
  platform::Published<std::int64_t> percentage_{0};
  platform::Published<BatteryState> state_{BatteryState::unknown};
  platform::Published<bool> isLowPowerModeEnabled_{false};
  platform::Observation changeSource_;
  platform::Observation lowPowerModePublisher_;
  std::vector<platform::Observation> statusChanges_;
};

}  // namespace orvane

#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Notifications.h"
#include "Platform/Observation.h"

namespace orvane::platform {

// One power source as the system describes it: keys such as "Type", "Name", "Current Capacity"
// (an integer percentage).
using PowerSourceDescription = std::map<std::string, Value, std::less<>>;

inline constexpr std::string_view kPowerSourceTypeKey = "Type";
inline constexpr std::string_view kInternalBatteryType = "InternalBattery";
inline constexpr std::string_view kPowerSourceNameKey = "Name";
inline constexpr std::string_view kCurrentCapacityKey = "Current Capacity";

// The battery's entry in the system's hardware registry, with its Bool properties
// "IsCharging", "ExternalConnected" and "FullyCharged". Destroying the handle releases it.
class SmartBatteryEntry {
 public:
  virtual ~SmartBatteryEntry() = default;
  // The property read now; nullopt when the entry has no such property.
  virtual std::optional<Value> property(std::string_view name) const = 0;
};

inline constexpr std::string_view kIsChargingProperty = "IsCharging";
inline constexpr std::string_view kExternalConnectedProperty = "ExternalConnected";
inline constexpr std::string_view kFullyChargedProperty = "FullyCharged";

// A power source changed (charge, charging, external power). Carries nothing: observers read
// the sources again.
struct PowerSourcesChange {};
// The power state (Low Power Mode) changed. Carries nothing: observers read the flag again.
struct PowerStateChange {};

// The machine's power sources.
class PowerSources {
 public:
  virtual ~PowerSources() = default;
  // A fresh reading of every power source, the internal battery among them; nullopt when the
  // system gives no power-source information at all. An empty list is a machine without any.
  virtual std::optional<std::vector<PowerSourceDescription>> powerSourcesInfo() const = 0;
  // The smart battery's registry entry; null when there is none.
  virtual std::unique_ptr<SmartBatteryEntry> smartBattery() const = 0;
  // Every power-source change; the change source lives as long as the Observation.
  virtual Observation observePowerSourceChanges(std::function<void(const PowerSourcesChange&)> handler) = 0;
};

// Low Power Mode, the system's energy-saving setting.
class LowPowerMode {
 public:
  virtual ~LowPowerMode() = default;
  virtual bool isLowPowerModeEnabled() const = 0;
  // Every power-state change; the system reports it from any thread.
  virtual Observation observePowerStateChanges(std::function<void(const PowerStateChange&)> handler) = 0;
};

}  // namespace orvane::platform

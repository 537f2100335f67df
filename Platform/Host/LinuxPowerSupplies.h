#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Host/PollingWatch.h"
#include "Platform/MainLoop.h"
#include "Platform/Observation.h"
#include "Platform/Power.h"

namespace orvane::platform::host {

// The power sources of a Linux machine, from /sys/class/power_supply (under `root`, so that tests
// can use fixture trees). The internal batteries are the supplies of type Battery whose scope is
// not Device (a mouse's or a headset's battery is Device); a laptop with two (BAT0 and BAT1) is
// reported as one internal battery, as a Mac reports its one:
// - "Current Capacity": a single battery's `capacity`; of several, the energy left over the energy
//   when full (energy_now and energy_full summed), else the same in charge (charge_now and
//   charge_full), else the mean of their `capacity`, in whole percent;
// - its registry entry reads IsCharging (some battery's status is Charging), FullyCharged (every
//   battery's status is Full) and ExternalConnected (some Mains or USB supply online) afresh at
//   every read; without a battery's status, charging and full read as absent.
// A machine without the folder gives no power-source information; one without an internal
// battery gives an empty list.
//
// Changes are found by polling every `pollInterval` while anyone observes (a backend with udev
// events can call poll() when the kernel reports a change). Low Power Mode is not a kernel
// matter: it reads false here and never changes.
class LinuxPowerSupplies final : public PowerSources, public LowPowerMode {
 public:
  static constexpr Ticks kDefaultPollInterval = std::chrono::seconds(5);

  explicit LinuxPowerSupplies(MainLoop& main, std::filesystem::path root = "/",
                              Ticks pollInterval = kDefaultPollInterval);
  ~LinuxPowerSupplies() override = default;
  LinuxPowerSupplies(const LinuxPowerSupplies&) = delete;
  LinuxPowerSupplies& operator=(const LinuxPowerSupplies&) = delete;

  std::optional<std::vector<PowerSourceDescription>> powerSourcesInfo() const override;
  std::unique_ptr<SmartBatteryEntry> smartBattery() const override;
  Observation observePowerSourceChanges(std::function<void(const PowerSourcesChange&)> handler) override;

  bool isLowPowerModeEnabled() const override { return false; }
  Observation observePowerStateChanges(std::function<void(const PowerStateChange&)> handler) override {
    return powerStateObservers_.add(std::move(handler));
  }

  // Reads the supplies now; observers hear of it (as a main-loop task) when anything they report
  // changed since the last poll.
  void poll() { watch_.poll(); }

  // One supply as the kernel reports it (missing attributes are empty).
  struct Supply {
    std::string name, type, scope, status, online, capacity;
    std::string energyNow, energyFull, chargeNow, chargeFull;
    friend bool operator==(const Supply&, const Supply&) = default;
  };
  // Every supply, sorted by name; nullopt without the folder.
  std::optional<std::vector<Supply>> readSupplies() const;

  // What the internal batteries report as one.
  struct Battery {
    std::string name;  // the first one's
    std::optional<std::int64_t> capacity;
    std::optional<bool> charging, full;  // absent when a battery gives no status
    bool externalConnected = false;
    friend bool operator==(const Battery&, const Battery&) = default;
  };
  // nullopt when the supplies hold no internal battery.
  static std::optional<Battery> combinedBattery(const std::vector<Supply>& supplies);

 private:
  std::filesystem::path folder_;
  // Polls what observers read: the combined battery (an energy count that moves without moving
  // the percentage is no change).
  PollingWatch<std::optional<std::optional<Battery>>, PowerSourcesChange> watch_;
  ObserverList<PowerStateChange> powerStateObservers_;
};

}  // namespace orvane::platform::host

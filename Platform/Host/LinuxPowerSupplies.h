#pragma once

#include <chrono>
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
// can use fixture trees). The internal battery is the first supply, by name, of type Battery whose
// scope is not Device (a mouse's or a headset's battery is Device). Its description gives
// "Current Capacity" from `capacity`; its registry entry reads IsCharging (status Charging),
// FullyCharged (status Full) and ExternalConnected (some Mains or USB supply online) afresh at
// every read. A machine without the folder gives no power-source information; one without an
// internal battery gives an empty list.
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
    friend bool operator==(const Supply&, const Supply&) = default;
  };
  // Every supply, sorted by name; nullopt without the folder.
  std::optional<std::vector<Supply>> readSupplies() const;

 private:
  std::filesystem::path folder_;
  PollingWatch<std::optional<std::vector<Supply>>, PowerSourcesChange> watch_;
  ObserverList<PowerStateChange> powerStateObservers_;
};

}  // namespace orvane::platform::host

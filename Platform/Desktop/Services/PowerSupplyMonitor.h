#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Platform/MainLoop.h"
#include "Platform/Observation.h"

namespace orvane::platform::desktop {

class UdevMonitor;

// Something about the power supplies changed (a charger plugged in, the charge moved).
struct PowerSupplyChange {};

// Power-supply changes: udev's events for the power_supply class, plus a slow poll of each
// supply's status, capacity and online state for firmware that sends no capacity events.
class PowerSupplyMonitor {
 public:
  explicit PowerSupplyMonitor(MainLoop& main, std::filesystem::path sysRoot = "/sys",
                              Ticks pollInterval = std::chrono::seconds(60));
  ~PowerSupplyMonitor();
  PowerSupplyMonitor(const PowerSupplyMonitor&) = delete;
  PowerSupplyMonitor& operator=(const PowerSupplyMonitor&) = delete;

  Observation observeChanges(std::function<void(const PowerSupplyChange&)> handler);

 private:
  using Snapshot = std::map<std::string, std::string>;
  Snapshot snapshot() const;
  void poll();

  std::filesystem::path root_;
  ObserverList<PowerSupplyChange> observers_;
  Snapshot last_;
  std::unique_ptr<UdevMonitor> udev_;
  std::shared_ptr<Timer> poll_;
};

}  // namespace orvane::platform::desktop

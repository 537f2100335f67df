#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/MainLoop.h"
#include "Platform/Observation.h"
#include "Platform/Power.h"
#include "Platform/Sim/SimTrace.h"

namespace orvane::sim {

// The simulated Mac's power: a portable with its internal battery and smart-battery registry
// entry (100 %, fully charged, on external power) unless a test makes it a desktop or takes
// the registry entry away. Every value is scriptable; changes reach observers only when the
// test says so (notifyPowerSourcesChanged), as the system's change callback would.
// Low Power Mode starts off; setting it notifies like the system's power-state change.
class SimPower final : public platform::PowerSources, public platform::LowPowerMode {
 public:
  SimPower(platform::MainLoop& main, SimTrace& trace);

  // PowerSources
  std::optional<std::vector<platform::PowerSourceDescription>> powerSourcesInfo() const override;
  std::unique_ptr<platform::SmartBatteryEntry> smartBattery() const override;
  platform::Observation observePowerSourceChanges(
      std::function<void(const platform::PowerSourcesChange&)> handler) override {
    return changeSources_.add(std::move(handler));
  }

  // LowPowerMode
  bool isLowPowerModeEnabled() const override { return lowPowerMode_; }
  platform::Observation observePowerStateChanges(
      std::function<void(const platform::PowerStateChange&)> handler) override {
    return powerStateObservers_.add(std::move(handler));
  }

  // A desktop Mac: the system gives no power-source information and has no smart battery.
  void makeDesktop();
  // A portable Mac with its internal battery, with or without the smart-battery entry.
  void makePortable(bool withSmartBattery = true);
  // The raw power-source information (nullopt: none at all).
  void setPowerSourcesInfo(std::optional<std::vector<platform::PowerSourceDescription>> info) {
    info_ = std::move(info);
  }
  // "Current Capacity" of the first power source (nullopt removes the key).
  void setCurrentCapacity(std::optional<platform::Value> capacity);
  void setHasSmartBattery(bool has) { hasSmartBattery_ = has; }
  // A registry property of the smart battery (nullopt removes it).
  void setSmartBatteryProperty(const std::string& name, std::optional<platform::Value> value);
  // The three Bool flags at once.
  void setCharge(std::int64_t percent, bool isCharging, bool externalConnected, bool fullyCharged);

  // The system's change callback: every change source hears it once.
  void notifyPowerSourcesChanged();
  // Sets the flag and reports the power-state change, from any thread.
  void setLowPowerModeEnabled(bool enabled);

  std::size_t changeSourceCount() const { return changeSources_.size(); }
  // Smart-battery handles handed out and not yet released.
  int openSmartBatteryHandles() const { return *openHandles_; }

 private:
  SimTrace& trace_;
  std::optional<std::vector<platform::PowerSourceDescription>> info_;
  bool hasSmartBattery_ = true;
  std::shared_ptr<std::map<std::string, platform::Value, std::less<>>> registry_;
  std::shared_ptr<int> openHandles_ = std::make_shared<int>(0);
  std::atomic<bool> lowPowerMode_{false};
  platform::ObserverList<platform::PowerSourcesChange> changeSources_;
  platform::ObserverList<platform::PowerStateChange> powerStateObservers_;
};

}  // namespace orvane::sim

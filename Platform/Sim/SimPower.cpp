/*
 * Scripts the simulated power state that callers read through the PowerSources and LowPowerMode
 * interfaces. The constructor starts as a portable with a smart battery at 100 %, charged and on
 * external power. Power-source descriptions live in info_ and are returned by value on each query.
 * Smart-battery properties live in a shared registry that every handed-out entry reads live.
 * Observers hear changes only through notifyPowerSourcesChanged and setLowPowerModeEnabled, which
 * notify the observer lists built on the main loop.
 */
#include "Platform/Sim/SimPower.h"

namespace orvane::sim {

namespace {

using Registry = std::map<std::string, platform::Value, std::less<>>;

class SimSmartBatteryEntry final : public platform::SmartBatteryEntry {
 public:
  SimSmartBatteryEntry(std::shared_ptr<const Registry> registry, std::shared_ptr<int> openHandles, SimTrace& trace)
      : registry_(std::move(registry)), openHandles_(std::move(openHandles)), trace_(trace) {
    // The counter is shared with SimPower, so it stays valid whichever of the two is destroyed
    // first. It goes up here and down in the destructor.
    ++*openHandles_;
  }
  ~SimSmartBatteryEntry() override {
    --*openHandles_;
    trace_.record("power.smartBattery.release");
  }
  std::optional<platform::Value> property(std::string_view name) const override {
    // The transparent std::less<> comparator lets this look up by string_view without building a
    // string; a missing name gives nullopt.
    if (auto it = registry_->find(name); it != registry_->end()) return it->second;
    return std::nullopt;
  }

 private:
  std::shared_ptr<const Registry> registry_;
  std::shared_ptr<int> openHandles_;
  SimTrace& trace_;
};

platform::PowerSourceDescription internalBattery(std::int64_t percent) {
  return {{std::string(platform::kPowerSourceTypeKey), std::string(platform::kInternalBatteryType)},
          {std::string(platform::kPowerSourceNameKey), std::string("InternalBattery-0")},
          {std::string(platform::kCurrentCapacityKey), percent}};
}

}  // namespace

SimPower::SimPower(platform::MainLoop& main, SimTrace& trace)
    : trace_(trace), registry_(std::make_shared<Registry>()), changeSources_(main), powerStateObservers_(main) {
  makePortable();
}

std::optional<std::vector<platform::PowerSourceDescription>> SimPower::powerSourcesInfo() const {
  return info_;
}

std::unique_ptr<platform::SmartBatteryEntry> SimPower::smartBattery() const {
  // Null when the test made a desktop or removed the smart battery. Otherwise each call opens a
  // new counted handle over the same registry.
  if (!hasSmartBattery_) return nullptr;
  return std::make_unique<SimSmartBatteryEntry>(registry_, openHandles_, trace_);
}

void SimPower::makeDesktop() {
  info_.reset();
  hasSmartBattery_ = false;
}

void SimPower::makePortable(bool withSmartBattery) {
  info_ = std::vector{internalBattery(100)};
  hasSmartBattery_ = withSmartBattery;
  setCharge(100, false, true, true);
}

void SimPower::setCurrentCapacity(std::optional<platform::Value> capacity) {
  // With no information, or an empty list, a battery at 0 % is created first so the capacity key
  // has a source to go in.
  if (!info_) info_.emplace();
  if (info_->empty()) info_->push_back(internalBattery(0));
  auto& first = info_->front();
  if (capacity) {
    first.insert_or_assign(std::string(platform::kCurrentCapacityKey), *capacity);
  } else {
    first.erase(std::string(platform::kCurrentCapacityKey));
  }
}

void SimPower::setSmartBatteryProperty(const std::string& name, std::optional<platform::Value> value) {
  // Handles already given out see the change, as registry reads are live.
  if (value) {
    registry_->insert_or_assign(name, *value);
  } else {
    registry_->erase(name);
  }
}

void SimPower::setCharge(std::int64_t percent, bool isCharging, bool externalConnected, bool fullyCharged) {
  setCurrentCapacity(platform::Value{percent});
  setSmartBatteryProperty(std::string(platform::kIsChargingProperty), platform::Value{isCharging});
  setSmartBatteryProperty(std::string(platform::kExternalConnectedProperty), platform::Value{externalConnected});
  setSmartBatteryProperty(std::string(platform::kFullyChargedProperty), platform::Value{fullyCharged});
}

void SimPower::notifyPowerSourcesChanged() {
  trace_.record("power.change");
  changeSources_.notify({});
}

void SimPower::setLowPowerModeEnabled(bool enabled) {
  lowPowerMode_ = enabled;
  trace_.record(enabled ? "power.lowPowerMode on" : "power.lowPowerMode off");
  powerStateObservers_.notify({});
}

}  // namespace orvane::sim

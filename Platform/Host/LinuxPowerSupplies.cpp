#include "Platform/Host/LinuxPowerSupplies.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <utility>

#include "Platform/TextFiles.h"

namespace orvane::platform::host {

namespace fs = std::filesystem;

namespace {

std::string attribute(const fs::path& supply, const char* name) {
  return trimmedAscii(readSmallFile(supply / name).value_or(""));
}

std::optional<std::vector<LinuxPowerSupplies::Supply>> readSuppliesIn(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return std::nullopt;
  std::vector<LinuxPowerSupplies::Supply> supplies;
  for (const auto& entry : entries) {
    const fs::path path = entry.path();
    supplies.push_back({path.filename().string(), attribute(path, "type"), attribute(path, "scope"),
                        attribute(path, "status"), attribute(path, "online"), attribute(path, "capacity")});
  }
  std::sort(supplies.begin(), supplies.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return supplies;
}

bool isInternalBattery(const LinuxPowerSupplies::Supply& supply) {
  return supply.type == "Battery" && supply.scope != "Device";
}

bool isExternalPowerOnline(const std::vector<LinuxPowerSupplies::Supply>& supplies) {
  return std::any_of(supplies.begin(), supplies.end(), [](const auto& supply) {
    return (supply.type == "Mains" || supply.type == "USB") && supply.online == "1";
  });
}

std::optional<std::int64_t> integer(const std::string& text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// The first internal battery's registry entry; every read goes to the kernel again.
class SysfsBatteryEntry final : public SmartBatteryEntry {
 public:
  SysfsBatteryEntry(fs::path folder, std::string name) : folder_(std::move(folder)), name_(std::move(name)) {}

  std::optional<Value> property(std::string_view name) const override {
    const auto all = readSuppliesIn(folder_);
    if (!all) return std::nullopt;
    const auto battery = std::find_if(all->begin(), all->end(), [&](const auto& s) { return s.name == name_; });
    if (battery == all->end()) return std::nullopt;
    if (name == kExternalConnectedProperty) return Value{isExternalPowerOnline(*all)};
    if (battery->status.empty()) return std::nullopt;
    if (name == kIsChargingProperty) return Value{battery->status == "Charging"};
    if (name == kFullyChargedProperty) return Value{battery->status == "Full"};
    return std::nullopt;
  }

 private:
  fs::path folder_;
  std::string name_;
};

}  // namespace

LinuxPowerSupplies::LinuxPowerSupplies(MainLoop& main, fs::path root, Ticks pollInterval)
    : folder_(std::move(root) / "sys/class/power_supply"),
      watch_(main, pollInterval, [this] { return readSupplies(); }),
      powerStateObservers_(main) {}

std::optional<std::vector<LinuxPowerSupplies::Supply>> LinuxPowerSupplies::readSupplies() const {
  return readSuppliesIn(folder_);
}

std::optional<std::vector<PowerSourceDescription>> LinuxPowerSupplies::powerSourcesInfo() const {
  const auto supplies = readSupplies();
  if (!supplies) return std::nullopt;
  std::vector<PowerSourceDescription> sources;
  for (const auto& supply : *supplies) {
    if (!isInternalBattery(supply)) continue;
    PowerSourceDescription description{
        {std::string(kPowerSourceTypeKey), std::string(kInternalBatteryType)},
        {std::string(kPowerSourceNameKey), supply.name},
    };
    if (auto capacity = integer(supply.capacity)) description.emplace(std::string(kCurrentCapacityKey), *capacity);
    sources.push_back(std::move(description));
  }
  return sources;
}

std::unique_ptr<SmartBatteryEntry> LinuxPowerSupplies::smartBattery() const {
  const auto supplies = readSupplies();
  if (!supplies) return nullptr;
  const auto battery = std::find_if(supplies->begin(), supplies->end(), isInternalBattery);
  if (battery == supplies->end()) return nullptr;
  return std::make_unique<SysfsBatteryEntry>(folder_, battery->name);
}

Observation LinuxPowerSupplies::observePowerSourceChanges(std::function<void(const PowerSourcesChange&)> handler) {
  return watch_.observe(std::move(handler));
}

}  // namespace orvane::platform::host

/*
 * Reads the kernel's power-supply folders under `root` and merges the internal batteries into one
 * Battery. Each folder becomes a Supply of trimmed attribute texts, sorted by name.
 * combinedBattery turns that list into capacity, charging, full and external-power facts.
 * powerSourcesInfo, smartBattery, the SmartBatteryEntry's property reads and the main-loop watch
 * (polled every pollInterval) each read the folder again.
 */
#include "Platform/Host/LinuxPowerSupplies.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <system_error>
#include <utility>

#include "Platform/TextFiles.h"

namespace orvane::platform::host {

namespace fs = std::filesystem;

namespace {

// A missing or unreadable attribute becomes an empty text, which integer() rejects and the status
// check treats as unknown.
std::string attribute(const fs::path& supply, const char* name) {
  return trimmedAscii(readSmallFile(supply / name).value_or(""));
}

std::optional<std::vector<LinuxPowerSupplies::Supply>> readSuppliesIn(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  // An unreadable folder gives nullopt, unlike a readable folder with no entries, which gives an
  // empty list and so no battery.
  if (error) return std::nullopt;
  std::vector<LinuxPowerSupplies::Supply> supplies;
  for (const auto& entry : entries) {
    const fs::path path = entry.path();
    supplies.push_back({path.filename().string(), attribute(path, "type"), attribute(path, "scope"),
                        attribute(path, "status"), attribute(path, "online"), attribute(path, "capacity"),
                        attribute(path, "energy_now"), attribute(path, "energy_full"),
                        attribute(path, "charge_now"), attribute(path, "charge_full")});
  }
  // Sorting makes the first battery, whose name the combined battery takes, the same on every read
  // (BAT0 before BAT1).
  std::sort(supplies.begin(), supplies.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return supplies;
}

bool isInternalBattery(const LinuxPowerSupplies::Supply& supply) {
  // Batteries scoped "Device" are excluded, and an empty scope counts as internal.
  return supply.type == "Battery" && supply.scope != "Device";
}

bool isExternalPowerOnline(const std::vector<LinuxPowerSupplies::Supply>& supplies) {
  return std::any_of(supplies.begin(), supplies.end(), [](const auto& supply) {
    // Only Mains or USB supplies whose trimmed online text is exactly "1" count.
    return (supply.type == "Mains" || supply.type == "USB") && supply.online == "1";
  });
}

std::optional<std::int64_t> integer(const std::string& text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Rejects empty text, trailing characters ("85%") and out-of-range values; negatives pass here
  // and are checked by callers.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// A fraction of summed amounts (energy or charge) in whole percent; nullopt unless every battery
// reports both amounts and the full ones add up to more than nothing.
std::optional<std::int64_t> summedPercent(const std::vector<LinuxPowerSupplies::Supply>& batteries,
                                          std::string LinuxPowerSupplies::Supply::*now,
                                          std::string LinuxPowerSupplies::Supply::*full) {
  double left = 0, whole = 0;
  for (const auto& battery : batteries) {
    const auto n = integer(battery.*now);
    const auto f = integer(battery.*full);
    // One battery lacking a valid pair voids the whole sum, so energy and charge are never mixed
    // across batteries.
    if (!n || !f || *n < 0 || *f < 0) return std::nullopt;
    left += static_cast<double>(*n);
    whole += static_cast<double>(*f);
  }
  if (whole <= 0) return std::nullopt;
  // BAT0 at 30 of 50 and BAT1 at 20 of 50 give 50 of 100, so 50; the clamp bounds a `now` above
  // `full`.
  return std::clamp<std::int64_t>(std::llround(100.0 * left / whole), 0, 100);
}

std::optional<std::int64_t> combinedCapacity(const std::vector<LinuxPowerSupplies::Supply>& batteries) {
  // One battery reports its own capacity text as parsed, without the sums or clamping.
  if (batteries.size() == 1) return integer(batteries.front().capacity);
  using Supply = LinuxPowerSupplies::Supply;
  if (auto percent = summedPercent(batteries, &Supply::energyNow, &Supply::energyFull)) return percent;
  if (auto percent = summedPercent(batteries, &Supply::chargeNow, &Supply::chargeFull)) return percent;
  // With neither amount complete, the capacities that parse are averaged unweighted: 80 and 41
  // give 60.5, which llround makes 61.
  double sum = 0;
  int counted = 0;
  for (const auto& battery : batteries) {
    if (const auto capacity = integer(battery.capacity)) {
      sum += static_cast<double>(*capacity);
      ++counted;
    }
  }
  if (counted == 0) return std::nullopt;
  return std::llround(sum / counted);
}

// The internal batteries' registry entry; every read goes to the kernel again.
class SysfsBatteryEntry final : public SmartBatteryEntry {
 public:
  explicit SysfsBatteryEntry(fs::path folder) : folder_(std::move(folder)) {}

  // Each call reads every supply again, so a battery removed since creation yields nullopt for all
  // properties.
  std::optional<Value> property(std::string_view name) const override {
    const auto all = readSuppliesIn(folder_);
    if (!all) return std::nullopt;
    const auto battery = LinuxPowerSupplies::combinedBattery(*all);
    if (!battery) return std::nullopt;
    if (name == kExternalConnectedProperty) return Value{battery->externalConnected};
    // Charging and full are answered only when every internal battery reported a status.
    if (name == kIsChargingProperty && battery->charging) return Value{*battery->charging};
    if (name == kFullyChargedProperty && battery->full) return Value{*battery->full};
    return std::nullopt;
  }

 private:
  fs::path folder_;
};

}  // namespace

std::optional<LinuxPowerSupplies::Battery> LinuxPowerSupplies::combinedBattery(const std::vector<Supply>& supplies) {
  std::vector<Supply> batteries;
  std::copy_if(supplies.begin(), supplies.end(), std::back_inserter(batteries), isInternalBattery);
  if (batteries.empty()) return std::nullopt;
  Battery combined{.name = batteries.front().name,
                   .capacity = combinedCapacity(batteries),
                   .charging = std::nullopt,
                   .full = std::nullopt,
                   .externalConnected = isExternalPowerOnline(supplies)};
  // A single battery with an empty status leaves both charging and full unknown rather than
  // guessed from the others.
  const bool everyStatus =
      std::none_of(batteries.begin(), batteries.end(), [](const Supply& b) { return b.status.empty(); });
  if (everyStatus) {
    // Charging when any battery charges; full only when all report "Full".
    combined.charging =
        std::any_of(batteries.begin(), batteries.end(), [](const Supply& b) { return b.status == "Charging"; });
    combined.full = std::all_of(batteries.begin(), batteries.end(), [](const Supply& b) { return b.status == "Full"; });
  }
  return combined;
}

LinuxPowerSupplies::LinuxPowerSupplies(MainLoop& main, fs::path root, Ticks pollInterval)
    : folder_(std::move(root) / "sys/class/power_supply"),
      watch_(main, pollInterval,
             [this]() -> std::optional<std::optional<Battery>> {
               const auto supplies = readSupplies();
               // An unreadable folder yields no reading at all, while a readable one without an
               // internal battery yields an empty Battery.
               if (!supplies) return std::nullopt;
               return combinedBattery(*supplies);
             }),
      powerStateObservers_(main) {}

std::optional<std::vector<LinuxPowerSupplies::Supply>> LinuxPowerSupplies::readSupplies() const {
  return readSuppliesIn(folder_);
}

std::optional<std::vector<PowerSourceDescription>> LinuxPowerSupplies::powerSourcesInfo() const {
  const auto supplies = readSupplies();
  if (!supplies) return std::nullopt;
  std::vector<PowerSourceDescription> sources;
  const auto battery = combinedBattery(*supplies);
  // No internal battery gives an empty list, and only an unreadable folder gives nullopt.
  if (!battery) return sources;
  PowerSourceDescription description{
      {std::string(kPowerSourceTypeKey), std::string(kInternalBatteryType)},
      {std::string(kPowerSourceNameKey), battery->name},
  };
  // The capacity key is left out when no capacity could be derived.
  if (battery->capacity) description.emplace(std::string(kCurrentCapacityKey), *battery->capacity);
  sources.push_back(std::move(description));
  return sources;
}

std::unique_ptr<SmartBatteryEntry> LinuxPowerSupplies::smartBattery() const {
  const auto supplies = readSupplies();
  // An entry is made only when a battery exists now, yet it keeps only the folder and reads it
  // afresh on each property.
  if (!supplies || !combinedBattery(*supplies)) return nullptr;
  return std::make_unique<SysfsBatteryEntry>(folder_);
}

Observation LinuxPowerSupplies::observePowerSourceChanges(std::function<void(const PowerSourcesChange&)> handler) {
  return watch_.observe(std::move(handler));
}

}  // namespace orvane::platform::host

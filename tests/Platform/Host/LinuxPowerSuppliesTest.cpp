/*
 * Tests LinuxPowerSupplies against fake sysfs trees: each test writes a power_supply folder into a
 * temporary root, builds the reader on a simulated main loop with that root, and checks the
 * descriptions from powerSourcesInfo and the properties of smartBattery. The cases cover which
 * supplies count as the internal battery, how two batteries merge into one, and that properties
 * are read live while change callbacks come only from polling while an observation is held. A last
 * test reads the real /sys and checks only that the reader agrees with itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Host/LinuxPowerSupplies.h"
#include "Platform/Sim/SimMainLoop.h"
#include "support/TemporaryFolder.h"

namespace fs = std::filesystem;
using orvane::platform::PowerSourceDescription;
using orvane::platform::Value;
using orvane::platform::host::LinuxPowerSupplies;
using orvane::testing::TemporaryFolder;

namespace {

// attribute -> content, per supply.
using Supplies = std::map<std::string, std::map<std::string, std::string>>;

// Each attribute becomes its own file with a trailing newline, as sysfs gives it. Each written
// file is truncated and rewritten while other files stay, so a later call naming only "online" or
// "status" changes just those files and keeps "type" and the rest.
void writeTree(const fs::path& root, const Supplies& supplies) {
  const fs::path folder = root / "sys/class/power_supply";
  fs::create_directories(folder);
  for (const auto& [name, attributes] : supplies) {
    fs::create_directories(folder / name);
    for (const auto& [attribute, value] : attributes) std::ofstream(folder / name / attribute) << value << "\n";
  }
}

// Gives nullopt both when there is no smart battery and when it lacks the property; a property
// holding a non-bool makes std::get throw std::bad_variant_access.
std::optional<bool> flag(const LinuxPowerSupplies& supplies, std::string_view property) {
  auto battery = supplies.smartBattery();
  if (!battery) return std::nullopt;
  auto value = battery->property(property);
  if (!value) return std::nullopt;
  return std::get<bool>(*value);
}

// A mains adapter offline and a system battery discharging at 57: one source, capacity 57, not
// charging, no external power, not full.
const Supplies kLaptop = {
    {"AC", {{"type", "Mains"}, {"online", "0"}}},
    {"BAT0", {{"type", "Battery"}, {"scope", "System"}, {"status", "Discharging"}, {"capacity", "57"}}},
};

TEST(LinuxPowerSupplies, FixtureTrees) {
  struct Case {
    const char* name;
    std::optional<Supplies> tree;  // nullopt: no power_supply folder
    std::optional<std::size_t> sources;
    std::optional<std::int64_t> capacity;
    std::optional<bool> charging, external, full;
  };
  // sources nullopt means powerSourcesInfo itself gives nullopt, which only the missing folder
  // does; 0 means a folder without an internal battery. Batteries of scope Device (the mice) never
  // count, even when sorted first. "lots" parses to no capacity, and a battery with no status
  // leaves charging and full unknown, while external is false because no mains supply is there.
  const std::vector<Case> cases = {
      {"laptop on battery", kLaptop, 1, 57, false, false, false},
      {"laptop charging on mains",
       Supplies{{"AC", {{"type", "Mains"}, {"online", "1"}}},
                {"BAT0", {{"type", "Battery"}, {"status", "Charging"}, {"capacity", "80"}}}},
       1, 80, true, true, false},
      {"full on a USB-C charger",
       Supplies{{"BAT1", {{"type", "Battery"}, {"status", "Full"}, {"capacity", "100"}}},
                {"ucsi-source-psy-USBC000:001", {{"type", "USB"}, {"online", "1"}}}},
       1, 100, false, true, true},
      {"desktop", Supplies{}, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"desktop with a wireless mouse",
       Supplies{{"AC", {{"type", "Mains"}, {"online", "1"}}},
                {"hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "30"}}}},
       0, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"a mouse sorted before the laptop's battery",
       Supplies{{"ABC-mouse", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "20"}}},
                {"BAT0", {{"type", "Battery"}, {"status", "Not charging"}, {"capacity", "81"}}}},
       1, 81, false, false, false},
      {"no status, no capacity", Supplies{{"BAT0", {{"type", "Battery"}, {"capacity", "lots"}}}}, 1, std::nullopt,
       std::nullopt, false, std::nullopt},
      {"no power_supply folder", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
       std::nullopt},
  };
  // One simulated loop serves every case; each case gets a fresh folder and a fresh reader.
  orvane::sim::SimMainLoop loop;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder root;
    // A nullopt tree writes nothing, so the power_supply folder is missing.
    if (c.tree) writeTree(root.path(), *c.tree);
    LinuxPowerSupplies supplies(loop, root.path());
    const auto info = supplies.powerSourcesInfo();
    ASSERT_EQ(info.has_value(), c.sources.has_value());
    if (!info) continue;
    ASSERT_EQ(info->size(), *c.sources);
    // A smart battery exists exactly when there is at least one internal battery.
    EXPECT_EQ(supplies.smartBattery() != nullptr, !info->empty());
    if (info->empty()) continue;
    const PowerSourceDescription& first = info->front();
    EXPECT_EQ(std::get<std::string>(first.at("Type")), "InternalBattery");
    const auto capacity = first.find("Current Capacity");
    // An absent "Current Capacity" compares as nullopt, matching the cases whose capacity is
    // unreadable.
    EXPECT_EQ(capacity == first.end() ? std::nullopt : std::optional(std::get<std::int64_t>(capacity->second)),
              c.capacity);
    EXPECT_EQ(flag(supplies, "IsCharging"), c.charging);
    EXPECT_EQ(flag(supplies, "ExternalConnected"), c.external);
    EXPECT_EQ(flag(supplies, "FullyCharged"), c.full);
  }
}

// Two internal batteries are one, as a Mac reports its battery: the charge of both together,
// charging while either charges, full only when both are.
TEST(LinuxPowerSupplies, TwoInternalBatteriesReportAsOne) {
  using Attributes = std::map<std::string, std::string>;
  // Takes the attributes by value and adds type Battery; emplace leaves a "type" already given in
  // place.
  const auto battery = [](Attributes extra) {
    extra.emplace("type", "Battery");
    return extra;
  };
  struct Case {
    const char* name;
    Attributes bat0, bat1;
    std::optional<std::int64_t> capacity;
    std::optional<bool> charging, full;
  };
  // Worked numbers: charge case, BAT1 has no energy so charge is summed for both: 4+1 of 5+1 is
  // 83.3, so 83. Without amounts the capacities average: (100+51)/2 = 75.5 gives 76, (100+97)/2 =
  // 98.5 gives 99, (90+40)/2 = 65, (100+60)/2 = 80. Zero full amounts fall back to (30+50)/2 = 40;
  // an unreadable capacity leaves only the other's 70.
  const std::vector<Case> cases = {
      // 40 Wh of 50 and 5 of 20: 45 of 70 is 64 %, where the mean of the two would say 52.
      {"energy summed",
       battery({{"status", "Discharging"}, {"capacity", "80"}, {"energy_now", "40000000"}, {"energy_full", "50000000"}}),
       battery({{"status", "Discharging"}, {"capacity", "25"}, {"energy_now", "5000000"}, {"energy_full", "20000000"}}),
       64, false, false},
      {"charge summed when a battery gives no energy",
       battery({{"status", "Charging"}, {"capacity", "80"}, {"energy_now", "40000000"}, {"energy_full", "50000000"},
                {"charge_now", "4000000"}, {"charge_full", "5000000"}}),
       battery({{"status", "Full"}, {"capacity", "100"}, {"charge_now", "1000000"}, {"charge_full", "1000000"}}),
       83, true, false},
      {"capacity weighted equally without amounts",
       battery({{"status", "Full"}, {"capacity", "100"}}), battery({{"status", "Full"}, {"capacity", "51"}}), 76,
       false, true},
      {"amounts of nothing when full fall back to capacity",
       battery({{"status", "Discharging"}, {"capacity", "30"}, {"energy_now", "0"}, {"energy_full", "0"}}),
       battery({{"status", "Discharging"}, {"capacity", "50"}, {"energy_now", "0"}, {"energy_full", "0"}}), 40,
       false, false},
      {"one battery charging is charging", battery({{"status", "Not charging"}, {"capacity", "90"}}),
       battery({{"status", "Charging"}, {"capacity", "40"}}), 65, true, false},
      {"full only when both are", battery({{"status", "Full"}, {"capacity", "100"}}),
       battery({{"status", "Not charging"}, {"capacity", "97"}}), 99, false, false},
      {"a battery without a status: charging and full unknown", battery({{"status", "Full"}, {"capacity", "100"}}),
       battery({{"capacity", "60"}}), 80, std::nullopt, std::nullopt},
      {"a battery without a capacity: the other's", battery({{"status", "Discharging"}, {"capacity", "70"}}),
       battery({{"status", "Discharging"}, {"capacity", "lots"}}), 70, false, false},
  };
  orvane::sim::SimMainLoop loop;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder root;
    // Mains is online in every case, so ExternalConnected is always true here.
    writeTree(root.path(), {{"AC", {{"type", "Mains"}, {"online", "1"}}}, {"BAT0", c.bat0}, {"BAT1", c.bat1}});
    LinuxPowerSupplies supplies(loop, root.path());
    const auto info = supplies.powerSourcesInfo();
    ASSERT_TRUE(info);
    ASSERT_EQ(info->size(), 1u);
    const auto capacity = info->front().find("Current Capacity");
    EXPECT_EQ(capacity == info->front().end() ? std::nullopt : std::optional(std::get<std::int64_t>(capacity->second)),
              c.capacity);
    // The combined entry carries the first battery's name.
    EXPECT_EQ(std::get<std::string>(info->front().at("Name")), "BAT0");
    EXPECT_EQ(flag(supplies, "IsCharging"), c.charging);
    EXPECT_EQ(flag(supplies, "FullyCharged"), c.full);
    EXPECT_EQ(flag(supplies, "ExternalConnected"), true);
  }
}

TEST(LinuxPowerSupplies, RegistryReadsAreLiveAndChangesArePolledWhileObserved) {
  orvane::sim::SimMainLoop loop;
  TemporaryFolder root;
  writeTree(root.path(), kLaptop);
  LinuxPowerSupplies supplies(loop, root.path());
  const auto battery = supplies.smartBattery();
  ASSERT_TRUE(battery);
  int changes = 0;
  // Holding the observation keeps polling on; resetting it stops the callbacks.
  auto observation = supplies.observePowerSourceChanges([&](const auto&) { ++changes; });

  // A poll that finds the same values calls nothing.
  loop.advance(LinuxPowerSupplies::kDefaultPollInterval);
  EXPECT_EQ(changes, 0) << "nothing changed";

  // The charger is plugged in.
  writeTree(root.path(), {{"AC", {{"online", "1"}}}, {"BAT0", {{"status", "Charging"}}}});
  // Read before any poll has run, yet it already shows the charger: properties are read from the
  // files when asked.
  EXPECT_EQ(std::get<bool>(*battery->property("ExternalConnected")), true);
  loop.advance(LinuxPowerSupplies::kDefaultPollInterval);
  // The next poll reports the change once; three further polls with nothing new report nothing.
  EXPECT_EQ(changes, 1);
  loop.advance(LinuxPowerSupplies::kDefaultPollInterval * 3);
  EXPECT_EQ(changes, 1);

  writeTree(root.path(), {{"BAT0", {{"capacity", "58"}}}});
  // Dropped before the poll that would see capacity 58, so the count stays at 1.
  observation.reset();
  loop.advance(LinuxPowerSupplies::kDefaultPollInterval * 2);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(supplies.isLowPowerModeEnabled());
}

// Observers hear of what they read: energy that moves without moving the percentage is no change.
TEST(LinuxPowerSupplies, ChangesAreThoseOfTheCombinedBattery) {
  orvane::sim::SimMainLoop loop;
  TemporaryFolder root;
  // Both batteries share a full energy of 50000000, so the combined percentage is the sum of
  // energy_now over 100000000.
  const auto energy = [&](const char* bat0, const char* bat1) {
    writeTree(root.path(), {{"BAT0", {{"type", "Battery"}, {"status", "Discharging"}, {"energy_now", bat0},
                                      {"energy_full", "50000000"}}},
                            {"BAT1", {{"type", "Battery"}, {"status", "Discharging"}, {"energy_now", bat1},
                                      {"energy_full", "50000000"}}}});
  };
  energy("30000000", "20000000");  // 50 %
  LinuxPowerSupplies supplies(loop, root.path());
  int changes = 0;
  auto observation = supplies.observePowerSourceChanges([&](const auto&) { ++changes; });
  // 49900000 of 100000000 is 49.9 %, which rounds to the same 50, so the poll reports nothing.
  energy("30000000", "19900000");  // 49.9 %: still 50
  loop.advance(LinuxPowerSupplies::kDefaultPollInterval);
  EXPECT_EQ(changes, 0);
  // 48900000 is 48.9 %, rounding to 49: a visible change, reported once.
  energy("29000000", "19900000");  // 48.9 %: 49
  loop.advance(LinuxPowerSupplies::kDefaultPollInterval);
  EXPECT_EQ(changes, 1);
}

// This machine's own /sys, read for real: whatever it holds, the reader must agree with itself.
TEST(LinuxPowerSupplies, ThisMachine) {
  orvane::sim::SimMainLoop loop;
  // No root given: the reader uses this machine's own /sys.
  LinuxPowerSupplies supplies(loop);
  const auto all = supplies.readSupplies();
  const auto info = supplies.powerSourcesInfo();
  // Both reads must agree on whether the power_supply folder exists.
  ASSERT_EQ(all.has_value(), info.has_value());
  std::cout << "[ this machine ] power_supply: ";
  if (!all) {
    std::cout << "no folder\n";
    EXPECT_EQ(supplies.smartBattery(), nullptr);
    return;
  }
  // Printed for the test log only; nothing is asserted about these values.
  for (const auto& s : *all) {
    std::cout << s.name << " (type " << s.type << ", scope " << s.scope << ", status " << s.status << ", online "
              << s.online << ", capacity " << s.capacity << ") ";
  }
  std::cout << "-> " << info->size() << " internal batter" << (info->size() == 1 ? "y" : "ies") << "\n";
  EXPECT_EQ(supplies.smartBattery() != nullptr, !info->empty());
}

}  // namespace

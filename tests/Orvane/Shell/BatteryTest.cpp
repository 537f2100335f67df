/*
 * Tests the Battery monitor and the delegate's battery rules on a simulated Mac. Each test shapes
 * the simulated power sources, builds a Battery or the delegate, and checks what is read. A
 * Battery reads when it is built and again only when change() reports a power-source change and
 * drains the main loop. Rule tests count the fixture's stops, which go up each time the
 * automations switch the boost off. Several checks confirm that destroying a monitor removes its
 * change source and leaves no smart-battery handle open.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Orvane/Shell/Battery.h"
#include "Orvane/Shell/BatteryAutomations.h"
#include "ShellServicesFixture.h"

namespace orvane::testing {
namespace {

using platform::PowerSourceDescription;
using platform::Value;

class BatteryTest : public ShellServicesTest {
 protected:
  sim::SimPower& power() { return mac->power(); }
  // The trace keeps every post, so this is a running total and tests compare cumulative counts.
  int batteryStatusPosts() {
    return static_cast<int>(mac->trace().withPrefix("post batteryStatusChanged").size());
  }
  // The monitor re-reads only in work queued on the main loop, so reporting without runReady
  // leaves every reading unchanged.
  void change() {
    power().notifyPowerSourcesChanged();
    mac->runReady();
  }
};

// shape configures a fresh SimMac. hasService is the service expected when a battery exists, and
// the test ANDs it with hasBattery.
struct PresenceCase {
  const char* name;
  std::function<void(sim::SimMac&)> shape;
  bool hasBattery;
  bool hasService;
};

// Presence comes from the power sources: a machine named MacBookPro18,3 set up as a desktop reads
// no battery, and a portable named Mac14,2 reads one.
TEST_F(BatteryTest, PresenceComesFromThePowerSourcesNotTheModelName) {
  const std::vector<PresenceCase> cases = {
      {"no power-source information", [](sim::SimMac& m) { m.power().makeDesktop(); }, false, false},
      {"a desktop: information without a battery",
       [](sim::SimMac& m) { m.power().setPowerSourcesInfo(std::vector<PowerSourceDescription>{}); }, false, true},
      {"a desktop on a UPS",
       [](sim::SimMac& m) {
         m.power().setPowerSourcesInfo(std::vector<PowerSourceDescription>{
             {{"Type", Value{std::string("UPS")}}, {"Current Capacity", Value{std::int64_t{90}}}}});
       },
       false, true},
      {"a portable named Mac14,2",
       [](sim::SimMac& m) {
         m.system().setHardwareModel("Mac14,2");
         m.power().makePortable();
       },
       true, true},
      {"a portable without the smart-battery entry", [](sim::SimMac& m) { m.power().makePortable(false); }, true,
       false},
      {"a model named MacBook without power sources",
       [](sim::SimMac& m) {
         m.system().setHardwareModel("MacBookPro18,3");
         m.power().makeDesktop();
       },
       false, false},
  };
  // Each case builds its own SimMac so no power setting leaks into the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::SimMac machine;
    // The inner braces end the Battery's life before the handle count is checked, so that check
    // sees what the destructor left behind.
    c.shape(machine);
    {
      Battery battery(machine.platform());
      EXPECT_EQ(battery.hasBattery(), c.hasBattery);
      // Without a battery the monitor stops before looking for the registry entry.
      EXPECT_EQ(battery.hasService(), c.hasBattery && c.hasService);
      // One change source per monitor, and only when the service was found.
      EXPECT_EQ(machine.power().changeSourceCount(), battery.hasService() ? 1u : 0u);
      if (!battery.hasService()) {
        // With no service the published values keep their defaults: 0 percent and unknown.
        EXPECT_EQ(battery.percentage().value(), 0);
        EXPECT_EQ(battery.state().value(), BatteryState::unknown);
      }
    }
    EXPECT_EQ(machine.power().openSmartBatteryHandles(), 0);
  }
}

TEST_F(BatteryTest, ReadsChargeAndStateWhenMadeAndAtEveryChange) {
  power().setCharge(57, false, false, false);
  // The constructor reads at once, so 57 and discharging are visible with no change().
  Battery battery(platform());
  EXPECT_EQ(battery.percentage().value(), 57);
  EXPECT_EQ(battery.state().value(), BatteryState::discharging);

  power().setCharge(58, true, true, false);
  EXPECT_EQ(battery.percentage().value(), 57) << "nothing is read before the change is reported";
  change();
  EXPECT_EQ(battery.percentage().value(), 58);
  EXPECT_EQ(battery.state().value(), BatteryState::charging);

  // A charge that is not a whole number is dropped; the state is still read.
  power().setCurrentCapacity(Value{58.5});
  power().setSmartBatteryProperty("FullyCharged", Value{true});
  change();
  EXPECT_EQ(battery.percentage().value(), 58);
  EXPECT_EQ(battery.state().value(), BatteryState::chargedAndPlugged);
  // An absent capacity is ignored too, so the last whole-number reading, 58, stays.
  power().setCurrentCapacity(std::nullopt);
  change();
  EXPECT_EQ(battery.percentage().value(), 58);
}

// readState is called directly here, so no change() is needed between cases.
TEST_F(BatteryTest, StateFromTheRegistryFlags) {
  struct Case {
    std::optional<Value> isCharging, externalConnected, fullyCharged;
    BatteryState expected;
  };
  const Value yes{true}, no{false};
  // In these cases a missing flag, or one that is not a boolean, gives unknown. Otherwise
  // fullyCharged with external power wins, then isCharging, and the rest read discharging.
  const std::vector<Case> cases = {
      {no, yes, yes, BatteryState::chargedAndPlugged},
      {yes, yes, yes, BatteryState::chargedAndPlugged},
      {yes, yes, no, BatteryState::charging},
      {yes, no, yes, BatteryState::charging},
      {no, yes, no, BatteryState::discharging},
      {no, no, no, BatteryState::discharging},
      {std::nullopt, yes, yes, BatteryState::unknown},
      {no, Value{std::int64_t{1}}, yes, BatteryState::unknown},
      {no, yes, std::nullopt, BatteryState::unknown},
  };
  Battery battery(platform());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    power().setSmartBatteryProperty("IsCharging", cases[i].isCharging);
    power().setSmartBatteryProperty("ExternalConnected", cases[i].externalConnected);
    power().setSmartBatteryProperty("FullyCharged", cases[i].fullyCharged);
    EXPECT_EQ(battery.readState(), cases[i].expected);
  }
  // rawValue gives the display text, and fromRawValue rejects the enumerator's spelled name.
  EXPECT_EQ(std::string(rawValue(BatteryState::chargedAndPlugged)), "Charged & Plugged");
  EXPECT_EQ(fromRawValue<BatteryState>("charging"), std::nullopt);
}

TEST_F(BatteryTest, EachMonitorAddsAChangeSourceAndTheDestructorRemovesIt) {
  mac->traceNotifications({"batteryStatusChanged"});
  auto first = std::make_unique<Battery>(platform());
  // Both monitors share one platform, so each registers its own change source.
  auto second = std::make_unique<Battery>(platform());
  int firstReadings = 0;
  auto subscription = first->percentage().sink([&](const std::int64_t&) { ++firstReadings; });
  // Reset after subscribing so that any value delivered by sink itself is not counted.
  firstReadings = 0;

  // One post per change source; each monitor re-reads at every post.
  change();
  EXPECT_EQ(batteryStatusPosts(), 2);
  EXPECT_EQ(firstReadings, 2);

  // A change reported just before the monitor goes is not delivered after it.
  power().notifyPowerSourcesChanged();
  second.reset();
  mac->runReady();
  // The surviving source still posts once, for a total of 2 + 1 = 3.
  EXPECT_EQ(batteryStatusPosts(), 3);
  EXPECT_EQ(power().changeSourceCount(), 1u);

  first.reset();
  change();
  // With no monitors left, a change posts nothing and the total stays at 3.
  EXPECT_EQ(batteryStatusPosts(), 3);
  EXPECT_EQ(power().changeSourceCount(), 0u);
  EXPECT_EQ(power().openSmartBatteryHandles(), 0);
}

TEST_F(BatteryTest, LowPowerModeFollowsOnlyItsChanges) {
  power().setLowPowerModeEnabled(true);
  // Draining here keeps this earlier report from reaching the monitor built next.
  mac->runReady();
  Battery battery(platform());
  EXPECT_FALSE(battery.isLowPowerModeEnabled().value()) << "already on at launch reads false";

  // The system may report from any thread; the monitor assigns on the main loop.
  std::thread([&] { power().setLowPowerModeEnabled(true); }).join();
  // Still false: the assignment queued from the other thread has not run on the main loop yet.
  EXPECT_FALSE(battery.isLowPowerModeEnabled().value());
  mac->runReady();
  EXPECT_TRUE(battery.isLowPowerModeEnabled().value());
  power().setLowPowerModeEnabled(false);
  mac->runReady();
  EXPECT_FALSE(battery.isLowPowerModeEnabled().value());
}

// ---- The delegate's rules ----

TEST_F(BatteryTest, BatteryRuleAtItsThreshold) {
  struct Case {
    // ruleOn and threshold stand for turnOffBelowBattery and its percentage setting, left unset
    // when nullopt. stops is the expected number of boost stops.
    std::optional<bool> ruleOn;
    std::optional<std::int64_t> threshold;
    std::int64_t level;
    int stops;
  };
  // Per these cases, an unset threshold acts as 10 and the rule fires at or below the threshold. A
  // switch that is false or unset never fires.
  const std::vector<Case> cases = {
      {true, 10, 10, 1},          {true, 10, 11, 0},  {true, 10, 9, 1},   {true, std::nullopt, 10, 1},
      {true, std::nullopt, 11, 0}, {false, 10, 5, 0}, {std::nullopt, 10, 5, 0}, {true, 50, 50, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << " threshold " << c.threshold.value_or(-1));
    // Both keys are cleared first so a value from the previous case cannot stand in for an unset
    // one.
    defaults().remove("turnOffBelowBattery");
    defaults().remove("turnOffBelowBatteryPercentage");
    if (c.ruleOn) defaults().set("turnOffBelowBattery", *c.ruleOn);
    if (c.threshold) defaults().set("turnOffBelowBatteryPercentage", *c.threshold);
    stops = 0;
    // Calling batteryPercentageChanged directly exercises the rule without a Battery monitor.
    makeDelegate().batteryAutomations().batteryPercentageChanged(c.level);
    EXPECT_EQ(stops, c.stops);
  }
}

TEST_F(BatteryTest, RulesRunAtSubscriptionAndAgainAtEveryChangeEvenWhileCharging) {
  defaults().set("turnOffBelowBattery", true);
  power().setCharge(8, true, true, false);
  // Start-up subscribes the rules: the Mac has a battery.
  makeDelegate();
  // 8 is at or below the default threshold of 10, so subscribing runs the rule and stops once.
  EXPECT_EQ(stops, 1);
  // The same charge again still runs the rule: a boost switched on meanwhile stops again.
  change();
  change();
  EXPECT_EQ(stops, 3);
  // 11 is above 10, so the count stays at 3.
  power().setCharge(11, true, true, false);
  change();
  EXPECT_EQ(stops, 3);

  // The setting is read at each value, not watched.
  defaults().set("turnOffBelowBatteryPercentage", std::int64_t{20});
  // Setting 20 runs nothing by itself. The next change reads the setting, and 11 is now below 20.
  EXPECT_EQ(stops, 3);
  change();
  EXPECT_EQ(stops, 4);
}

// The rule fires only when low power mode is entered, and only while its setting is on.
TEST_F(BatteryTest, LowPowerModeRuleStopsOnEntryOnly) {
  defaults().set("turnOffOnLowPowerMode", true);
  makeDelegate();
  // Low power mode is off at start, so subscribing stops nothing.
  EXPECT_EQ(stops, 0);
  power().setLowPowerModeEnabled(true);
  mac->runReady();
  EXPECT_EQ(stops, 1);
  power().setLowPowerModeEnabled(false);
  mac->runReady();
  EXPECT_EQ(stops, 1);

  defaults().set("turnOffOnLowPowerMode", false);
  power().setLowPowerModeEnabled(true);
  mac->runReady();
  EXPECT_EQ(stops, 1);
}

TEST_F(BatteryTest, WithoutTheRegistryEntryTheRuleRunsOnceAtSubscription) {
  defaults().set("turnOffBelowBattery", true);
  // Without the smart-battery entry no change source exists, and later changes never reach the
  // rule. The default 0 percent is at or below 10, so subscribing still stops once.
  power().makePortable(false);
  makeDelegate();
  EXPECT_EQ(stops, 1);
  change();
  EXPECT_EQ(stops, 1);
}

TEST_F(BatteryTest, TheBatteryRuleStopsARunningBoost) {
  defaults().set("turnOffBelowBattery", true);
  // 30 is above the threshold, so the boost survives start-up. The drop to 10 reaches the
  // threshold, stops the boost and leaves the engine off.
  power().setCharge(30, false, false, false);
  makeDelegate();
  engine->requestEnable();
  mac->advanceSeconds(3);
  ASSERT_TRUE(engine->wantsOrvaneEnabled());

  power().setCharge(10, false, false, false);
  change();
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(engine->wantsOrvaneEnabled());
  EXPECT_EQ(engine->orvaneState(), OrvaneState::off);
}

}  // namespace
}  // namespace orvane::testing

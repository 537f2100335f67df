/*
 * Drives PowerSupplyMonitor over a fake sysfs tree in a temporary folder, polling every 50 ms on a
 * PumpedMainLoop, and counts the changes it reports. An edit of status, capacity or online, or the
 * removal of a supply, is expected to give one change. Edits of other files, and edits made after
 * the observation is reset, are expected to give none.
 */
#include "Platform/Desktop/Services/PowerSupplyMonitor.h"

#include <gtest/gtest.h>


#include "FixtureTree.h"
#include "PumpedMainLoop.h"
#include "support/TemporaryFolder.h"

namespace orvane::platform::desktop {
namespace {

using namespace std::chrono_literals;

using test::writeFixtureFile;

TEST(PowerSupplyMonitorTest, ThePollReportsChangedStatusCapacityOrOnlineOnly) {
  testing::TemporaryFolder sys;
  const auto supplies = sys.path() / "class" / "power_supply";
  writeFixtureFile(supplies / "BAT0" / "status", "Discharging\n");
  writeFixtureFile(supplies / "BAT0" / "capacity", "55\n");
  writeFixtureFile(supplies / "BAT0" / "energy_now", "1000\n");
  writeFixtureFile(supplies / "AC" / "online", "0\n");
  test::PumpedMainLoop loop;
  PowerSupplyMonitor monitor(loop, sys.path(), 50ms);
  int changes = 0;
  auto observation = monitor.observeChanges([&](const PowerSupplyChange&) { ++changes; });

  loop.pumpFor(200ms);
  writeFixtureFile(supplies / "BAT0" / "energy_now", "990\n");  // not one of the watched values
  loop.pumpFor(200ms);
  EXPECT_EQ(changes, 0);

  for (const auto& [file, value] : {std::pair{"BAT0/capacity", "54"}, std::pair{"AC/online", "1"},
                                    std::pair{"BAT0/status", "Charging"}}) {
    const int before = changes;
    writeFixtureFile(supplies / file, std::string(value) + "\n");
    // After the change arrives, 150 ms more of pumping, about three polls, shows that the same
    // value is not reported again.
    EXPECT_TRUE(loop.pumpUntil([&] { return changes == before + 1; })) << file;
    loop.pumpFor(150ms);
    EXPECT_EQ(changes, before + 1) << file;
  }

  // A supply that goes away (a mouse switched off) is a change too.
  std::filesystem::remove_all(supplies / "AC");
  // Four changes in all: the three edits above, then this removal.
  EXPECT_TRUE(loop.pumpUntil([&] { return changes == 4; }));

  observation.reset();
  writeFixtureFile(supplies / "BAT0" / "capacity", "53\n");
  loop.pumpFor(200ms);
  EXPECT_EQ(changes, 4);
}

}  // namespace
}  // namespace orvane::platform::desktop

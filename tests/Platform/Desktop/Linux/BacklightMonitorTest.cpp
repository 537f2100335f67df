/*
 * Tests BacklightMonitor against a fake sysfs tree in a temporary folder, with each monitor
 * running on a QtMainLoop. addDevice writes the files a kernel backlight device exposes, and the
 * tests then rewrite those files while the monitor reads them or polls them for observers. The
 * checks cover which device is preferred, clamping and malformed values, that each changed level
 * is reported once, that polling runs only while an observation is held, and that a missing
 * backlight is logged only once.
 */
#include "Platform/Desktop/Linux/BacklightMonitor.h"

#include <gtest/gtest.h>

#include <vector>

#include "../LogCapture.h"
#include "../FixtureTree.h"
#include "../DesktopTestSupport.h"
#include "Platform/Desktop/QtMainLoop.h"
#include "support/TemporaryFolder.h"

namespace orvane::platform::desktop {
namespace {

using namespace std::chrono_literals;

using test::writeFixtureFile;

// A device folder as the kernel lays it out.
void addDevice(const std::filesystem::path& root, const std::string& name, const std::string& type, long value,
               long max) {
  // Mirrors class/backlight/<name> under the given root; brightness and actual_brightness start
  // equal, so either reading gives the same level.
  const auto dir = root / "class" / "backlight" / name;
  writeFixtureFile(dir / "type", type + "\n");
  writeFixtureFile(dir / "max_brightness", std::to_string(max) + "\n");
  writeFixtureFile(dir / "brightness", std::to_string(value) + "\n");
  writeFixtureFile(dir / "actual_brightness", std::to_string(value) + "\n");
}

TEST(BacklightMonitorTest, ReadsTheFirmwareDeviceFirst) {
  testing::TemporaryFolder sys;
  platform::desktop::QtMainLoop loop;
  addDevice(sys.path(), "intel_backlight", "raw", 300, 1200);
  addDevice(sys.path(), "acpi_video0", "firmware", 7, 10);
  BacklightMonitor backlight(loop, sys.path());
  const auto level = backlight.read();
  ASSERT_TRUE(level);
  EXPECT_EQ(level->device, "acpi_video0");
  // The firmware device wins even though the raw one was written first; 7 of a maximum of 10 gives
  // 0.7.
  EXPECT_DOUBLE_EQ(level->fraction(), 0.7);

  // Without a firmware device the raw one serves; a value past the maximum is clamped.
  std::filesystem::remove_all(sys.path() / "class" / "backlight" / "acpi_video0");
  writeFixtureFile(sys.path() / "class" / "backlight" / "intel_backlight" / "actual_brightness", "5000\n");
  // With the firmware device removed, the raw device's 5000 is past its maximum of 1200, so both
  // values in the level are 1200.
  EXPECT_EQ(backlight.read(), (BacklightLevel{"intel_backlight", 1200, 1200}));
  writeFixtureFile(sys.path() / "class" / "backlight" / "intel_backlight" / "max_brightness", "garbage");
  // An unparsable maximum gives no level at all rather than a guessed one.
  EXPECT_FALSE(backlight.read());
}

TEST(BacklightMonitorTest, ReportsEachChangeOnce) {
  testing::TemporaryFolder sys;
  platform::desktop::QtMainLoop loop;
  addDevice(sys.path(), "panel", "raw", 50, 100);
  // The duration is the polling interval, so the waits below leave room for several polls.
  BacklightMonitor backlight(loop, sys.path(), 200ms);
  std::vector<long> seen;
  // The returned handle keeps the observer registered; assigning it empty ends the observation.
  auto observation = backlight.observeChanges([&](const BacklightLevel& l) { seen.push_back(l.brightness); });

  writeFixtureFile(sys.path() / "class" / "backlight" / "panel" / "actual_brightness", "60\n");
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return !seen.empty(); }));
  writeFixtureFile(sys.path() / "class" / "backlight" / "panel" / "actual_brightness", "70\n");
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return seen.size() >= 2; }));
  // 500ms is more than two further intervals; any repeated report of 70 would show up in seen.
  orvane::testing::spinFor(500ms);  // polls that find nothing new report nothing
  EXPECT_EQ(seen, (std::vector<long>{60, 70}));
}

// Nothing is watched while nobody observes: a change before the first observer is not one it
// hears of, and the watch starts again with the next observer after the last went.
TEST(BacklightMonitorTest, WatchesOnlyWhileObserved) {
  testing::TemporaryFolder sys;
  platform::desktop::QtMainLoop loop;
  addDevice(sys.path(), "panel", "raw", 50, 100);
  const auto level = sys.path() / "class" / "backlight" / "panel" / "actual_brightness";
  BacklightMonitor backlight(loop, sys.path(), 50ms);
  writeFixtureFile(level, "60\n");
  // 150ms is three 50ms intervals, time enough for a running poll to have noticed 60.
  orvane::testing::spinFor(150ms);

  std::vector<long> seen;
  auto observation = backlight.observeChanges([&](const BacklightLevel& l) { seen.push_back(l.brightness); });
  orvane::testing::spinFor(150ms);
  // The 60 written before observing is not reported, because no poll was running to see it.
  EXPECT_TRUE(seen.empty());
  writeFixtureFile(level, "70\n");
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return !seen.empty(); }));

  // Dropping the only observation stops polling, so the 80 written next is never reported.
  observation = {};
  orvane::testing::spinFor(150ms);  // the poll ends
  writeFixtureFile(level, "80\n");
  orvane::testing::spinFor(150ms);
  observation = backlight.observeChanges([&](const BacklightLevel& l) { seen.push_back(l.brightness); });
  writeFixtureFile(level, "90\n");
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return seen.size() >= 2; }));
  orvane::testing::spinFor(150ms);
  // 80 is missing: the new observer starts from the level on disk and hears only the change to 90.
  EXPECT_EQ(seen, (std::vector<long>{70, 90}));
}

TEST(BacklightMonitorTest, NoBacklightIsNotAvailableAndSaidOnce) {
  testing::TemporaryFolder sys;
  platform::desktop::QtMainLoop loop;
  test::LogCapture log;
  BacklightMonitor backlight(loop, sys.path());
  EXPECT_FALSE(backlight.read());
  EXPECT_FALSE(backlight.read());
  auto observation = backlight.observeChanges([](const BacklightLevel&) { FAIL(); });
  orvane::testing::spinFor(50ms);
  // Two reads and an observation with no devices still produce exactly one log line, and the
  // observer is never called.
  EXPECT_EQ(log.count("backlight: none"), 1);
  EXPECT_EQ(log.lines().size(), 1);
}

}  // namespace
}  // namespace orvane::platform::desktop

/*
 * Tests PanelBrightness against a fake backlight folder in which device() writes each device's
 * files directly under the root. The constructor takes a predicate that says which display id is
 * the built-in panel. The tests check the preference for the firmware device, fraction readings, 0
 * for other ids, that a write leaves the reading unchanged, fallback to the raw device, a zero
 * maximum, and a missing folder.
 */
#include "Platform/Desktop/Linux/PanelBrightness.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TemporaryFolder.h"

using orvane::platform::desktop::PanelBrightness;
using orvane::testing::TemporaryFolder;

namespace {

void device(const std::filesystem::path& root, const std::string& name, const std::string& type, int level,
            int max) {
  const auto dir = root / name;
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "type") << type << "\n";
  std::ofstream(dir / "actual_brightness") << level << "\n";
  std::ofstream(dir / "brightness") << level << "\n";
  std::ofstream(dir / "max_brightness") << max << "\n";
}

TEST(PanelBrightness, TheBuiltInPanelReadsItsPreferredDeviceAndWritesChangeNothing) {
  TemporaryFolder sys;
  device(sys.path(), "intel_backlight", "raw", 19200, 96000);
  device(sys.path(), "acpi_video0", "firmware", 6, 8);
  // Only display id 7 counts as the built-in panel.
  PanelBrightness backlight([](auto id) { return id == 7; }, sys.path());
  EXPECT_EQ(backlight.panelDevice(), sys.path() / "acpi_video0");
  // The firmware device's 6 of 8 gives 0.75.
  EXPECT_FLOAT_EQ(backlight.getBrightness(7), 0.75f);
  EXPECT_EQ(backlight.getBrightness(8), 0.0f);  // not the panel
  EXPECT_EQ(backlight.getBrightness(0), 0.0f);

  backlight.setBrightness(7, 0.1f);
  // The reading stays 0.75 after setting 0.1, since the write changes nothing.
  EXPECT_FLOAT_EQ(backlight.getBrightness(7), 0.75f);

  std::filesystem::remove_all(sys.path() / "acpi_video0");
  // The raw device serves once the firmware one is gone: 19200 of 96000 is 0.2.
  EXPECT_FLOAT_EQ(backlight.getBrightness(7), 0.2f);

  std::ofstream(sys.path() / "intel_backlight" / "max_brightness") << "0\n";
  // A maximum of 0 reads as 0 instead of dividing by zero.
  EXPECT_EQ(backlight.getBrightness(7), 0.0f);
}

TEST(PanelBrightness, NoBacklightReadsZero) {
  PanelBrightness backlight([](auto) { return true; }, "/nonexistent/backlight");
  EXPECT_FALSE(backlight.panelDevice());
  EXPECT_EQ(backlight.getBrightness(1), 0.0f);
}

}  // namespace

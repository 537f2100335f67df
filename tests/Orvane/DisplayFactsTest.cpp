/*
 * Tests the facts read from a simulated screen. These include whether it can be boosted, decided
 * by its name and EDR potential, its boost headroom, and the warning alert and error line for a
 * known XDR model on a 500-nits profile. The tests also check the OrvaneMonitor record built from
 * the screen and its transfer tables, with the fallbacks for failed reads, missing ids and
 * oversized sample counts. They cover pixels per inch with its 72 fallback, and brightness written
 * and read as float through CoreDisplayStuff. The fixture adds ordinary screens with a chosen
 * potential and counts error lines, so each case sees only what it added.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Orvane/Engine/CGError.h"
#include "Orvane/Engine/CoreDisplayStuff.h"
#include "Orvane/Engine/OrvaneMonitor.h"
#include "Orvane/Engine/ScreenCompatibility.h"
#include "Orvane/Engine/ScreenExtensions.h"
#include "SimLogFixture.h"

namespace orvane {
namespace {

using platform::Rect;
using platform::Size;
using sim::ScreenSpec;

class DisplayFacts : public testing::SimLogTest {
 protected:
  // Each screen is an ordinary 1920×1080 screen with the given name and EDR potential; the default
  // id is 3.
  sim::SimScreenRef addScreen(std::string name, double potential, platform::DisplayId id = 3) {
    ScreenSpec spec = ScreenSpec::ordinary(id, std::move(name), Rect{0, 0, 1920, 1080});
    spec.edrPotential = potential;
    return mac->addScreen(std::move(spec));
  }

  std::size_t errorLines() const {
    std::size_t n = 0;
    // Error lines are the ones starting with "ERROR ".
    for (const auto& line : logLines()) n += line.starts_with("ERROR ") ? 1 : 0;
    return n;
  }
};

struct CompatibilityCase {
  const char* name;
  double potential;
  bool boostable;
  double headroom;
  bool alerts;  // the 500-nits profile alert (and its error line)
};

TEST_F(DisplayFacts, CompatibilityByNameAndPotential) {
  // A potential of 16 or more is enough for any name. Exactly 10.0 passes only for the XDR names
  // written exactly, not for the built-in one. At 5.0 a known model is rejected with the alert and
  // an error line, while an unknown one is rejected without them. Headroom comes from the name
  // alone, compared with its case: 0.65, 0.55 and 0.45 for the three known kinds, and 0.2
  // otherwise.
  const CompatibilityCase cases[] = {
      {"Built-in Retina Display", 16.0, true, 0.45, false},
      {"Pro Display XDR", 10.0, true, 0.65, false},
      {"Pro Display XDR (2)", 10.0, false, 0.65, false},  // the 10.0 rule needs the exact name
      {"Studio Display XDR", 10.0, true, 0.55, false},
      {"Studio Display XD", 10.0, true, 0.55, false},
      {"pro display xdr", 10.0, false, 0.2, false},  // names are compared with their case
      {"Built-in Retina Display", 10.0, false, 0.45, false},
      {"LG UltraFine", 16.0, true, 0.2, false},  // 16 is enough whatever the name
      {"Pro Display XDR", 16.0, true, 0.65, false},
      {"Pro Display XDR", 9.999, false, 0.65, false},
      {"Built-in Panel", 1.0, false, 0.2, false},  // "Built-in" needs "Display" too
      {"Pro Display XDR", 5.0, false, 0.65, true},
      {"Studio Display XDR", 5.0, false, 0.55, true},
      {"Built-in Retina Display", 5.0, false, 0.45, true},
      {"DELL U2720Q", 5.0, false, 0.2, false},  // an unknown model at 5.0 is rejected silently
      {"Pro Display XDR", 2.5, false, 0.65, false},
  };
  // Each case gets a fresh id counting up from 10, so the screens do not replace one another.
  platform::DisplayId id = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.potential));
    const std::size_t alertsBefore = mac->alerts().shown().size();
    const std::size_t errorsBefore = errorLines();
    auto screen = addScreen(c.name, c.potential, id++);

    EXPECT_EQ(ScreenCompatibility::isBoostableDisplay(screen, platform()), c.boostable);
    EXPECT_EQ(boostHeadroom(*screen), c.headroom);
    // A model counts as known exactly when its headroom differs from the 0.2 default.
    EXPECT_EQ(isKnownModel(c.name), c.headroom != 0.2);
    EXPECT_EQ(mac->alerts().shown().size() - alertsBefore, c.alerts ? 1u : 0u);
    EXPECT_EQ(errorLines() - errorsBefore, c.alerts ? 1u : 0u);
  }
}

TEST_F(DisplayFacts, FiveHundredNitsProfileLogsAndAlertsOnItsScreenAtEveryCall) {
  // A name that looks like a format string must come out as it is.
  const std::string name = "Pro Display XDR %s%n%@";
  auto other = mac->addBuiltInXdr();
  ScreenSpec spec = ScreenSpec::proDisplayXdr(3, Rect{1512, 0, 3008, 1692});
  spec.name = name;
  spec.edrPotential = 5.0;
  auto screen = mac->addScreen(spec);

  // Two calls give two log lines and two alerts, since nothing is remembered between calls.
  EXPECT_FALSE(ScreenCompatibility::isBoostableDisplay(screen, platform()));
  EXPECT_FALSE(ScreenCompatibility::isBoostableDisplay(screen, platform()));

  // The name is copied verbatim, followed by the potential and the current value in describe's
  // ".0" form.
  const std::string error = "ERROR display " + name + " is on a 500 nits profile potential=5.0 current=1.0";
  EXPECT_EQ(logLines(), (std::vector<std::string>{error, error}));

  const auto& shown = mac->alerts().shown();
  ASSERT_EQ(shown.size(), 2u);
  const auto& alert = shown[0];
  // The alert is tied to display 3, the screen on the 500-nits profile.
  EXPECT_EQ(alert.displayId, 3u);
  EXPECT_EQ(alert.alert.style, platform::AlertStyle::Warning);
  EXPECT_EQ(alert.alert.messageText, "");
  EXPECT_EQ(
      alert.alert.informativeText,
      "Your Display '" + name +
          "' is set to a 500 nits profile. To fix this, open your macOS preferences and go to the Displays "
          "page. Then select 1600 nits from the Preset dropdown.");
  EXPECT_EQ(alert.alert.buttons, (std::vector<std::string>{"Open Settings", "OK"}));

  // The host: an invisible, clear window exactly over that screen, released when closed.
  ASSERT_TRUE(alert.host);
  EXPECT_EQ(alert.host->frame(), screen->frame());
  EXPECT_EQ(alert.host->props().backgroundColor, platform::Rgba::clear());
  EXPECT_TRUE(alert.host->props().releasedWhenClosed);
  EXPECT_FALSE(alert.host->isVisible());
  EXPECT_NE(alert.host, shown[1].host);  // one host per alert

  // "Open Settings" opens the Displays settings; "OK" and other endings open nothing.
  ASSERT_TRUE(mac->alerts().respond(1, platform::kAlertSecondButtonReturn));
  mac->runReady();
  EXPECT_TRUE(mac->workspace().openedUrls().empty());
  ASSERT_TRUE(mac->alerts().respond(0, platform::kAlertFirstButtonReturn));
  mac->runReady();
  // Only the first button opens the Displays settings URL, once.
  EXPECT_EQ(mac->workspace().openedUrls(),
            (std::vector<std::string>{"x-apple.systempreferences:com.apple.preference.displays"}));
  // An answered alert leaves no host window behind.
  EXPECT_TRUE(shown[0].host->isClosed());
  EXPECT_TRUE(shown[1].host->isClosed());
  // The alerts about display 3 leave the other built-in XDR boostable.
  EXPECT_TRUE(ScreenCompatibility::isBoostableDisplay(other, platform()));
}

TEST_F(DisplayFacts, MonitorRecordReadsTheScreenAndItsTransferTables) {
  ScreenSpec spec = ScreenSpec::ordinary(7, "Studio Display XDR", Rect{0, 0, 2560, 1440});
  spec.edrPotential = 2.5;
  spec.physicalSizeMM = {600, 340};
  spec.deviceSize = Size{2560, 1440};
  spec.maximumRefreshInterval = 0.05;
  // Three samples per channel, which the record pads to 256 entries.
  spec.profile = platform::TransferTables{{0.0f, 0.5f, 1.0f}, {0.0f, 0.25f, 0.75f}, {0.1f, 0.2f, 0.3f}};
  auto screen = mac->addScreen(spec);

  const OrvaneMonitor m = OrvaneMonitor::make(*screen, mac->displays(), mac->system());
  EXPECT_FALSE(m.id.empty());
  EXPECT_EQ(m.screenId, 7u);
  // resolution holds the physical size in millimetres, 600×340, not the 2560×1440 pixel size.
  EXPECT_EQ(m.resolution, (Size{600, 340}));
  EXPECT_EQ(m.physicalSize, (Size{600, 340}));
  EXPECT_EQ(m.maxValue, 0.1);
  EXPECT_EQ(m.maximumRefreshInterval, 0.05);
  // 2560·25.4/600 ≈ 108.4 across and 1440·25.4/340 ≈ 107.6 down.
  EXPECT_EQ(m.unitsPerInch, (Size{2560 * 25.4 / 600, 1440 * 25.4 / 340}));
  EXPECT_EQ(m.name, "Studio Display XDR");
  // A potential of 2.5 is above 2, hence HDR capable.
  EXPECT_TRUE(m.HDRCapable);
  EXPECT_EQ(m.currentMaxGamma, 1.0);
  EXPECT_EQ(m.defaultGammaTableSampleCount, 3u);
  ASSERT_EQ(m.defaultGammaTableRed.size(), 256u);
  // The three read samples fill the first entries, and the remaining 253 stay zero.
  std::vector<float> green(256, 0.0f);
  green[1] = 0.25f;
  green[2] = 0.75f;
  EXPECT_EQ(m.defaultGammaTableGreen, green);
  EXPECT_EQ(m.defaultGammaTableRed[2], 1.0f);
  EXPECT_EQ(m.defaultGammaTableBlue[0], 0.1f);

  // Every record is its own, even for the same screen; a copy is the same record.
  const OrvaneMonitor again = OrvaneMonitor::make(*screen, mac->displays(), mac->system());
  // Each make() call creates a fresh id, so two records of the same screen differ, while a copy
  // compares equal and hashes the same.
  EXPECT_NE(again.id, m.id);
  EXPECT_FALSE(again == m);
  const OrvaneMonitor copy = m;
  EXPECT_TRUE(copy == m);
  EXPECT_EQ(std::hash<OrvaneMonitor>{}(copy), std::hash<OrvaneMonitor>{}(m));
}

TEST_F(DisplayFacts, HdrCapableNeedsMoreThanTwo) {
  for (const auto& [potential, capable] :
       std::vector<std::pair<double, bool>>{{2.0, false}, {2.5, true}, {1.0, false}}) {
    // Ids 20, 25 and 10 keep the three screens apart.
    auto screen = addScreen("Monitor", potential, static_cast<platform::DisplayId>(potential * 10));
    EXPECT_EQ(OrvaneMonitor::make(*screen, mac->displays(), mac->system()).HDRCapable, capable) << potential;
  }
}

TEST_F(DisplayFacts, MonitorRecordOfAFailedReadOrAScreenWithoutIdHoldsZeros) {
  auto failing = mac->addBuiltInXdr();
  // A failing read leaves a sample count of 0 and all 256 red entries at zero.
  failing->setGammaGetError(kCGErrorFailure);
  const OrvaneMonitor failed = OrvaneMonitor::make(*failing, mac->displays(), mac->system());
  EXPECT_EQ(failed.defaultGammaTableSampleCount, 0u);
  EXPECT_EQ(failed.defaultGammaTableRed, std::vector<float>(256, 0.0f));

  ScreenSpec spec = ScreenSpec::ordinary(9, "Sidecar", Rect{-1080, 0, 1080, 1920});
  spec.displayId = std::nullopt;
  spec.physicalSizeMM = {300, 200};
  auto anonymous = mac->addScreen(spec);
  // Without a display id the record gets screen id 0, zero sizes and 72×72 units per inch, even
  // though a physical size is set.
  const OrvaneMonitor m = OrvaneMonitor::make(*anonymous, mac->displays(), mac->system());
  EXPECT_EQ(m.screenId, 0u);
  EXPECT_EQ(m.resolution, (Size{0, 0}));
  EXPECT_EQ(m.physicalSize, (Size{0, 0}));
  EXPECT_EQ(m.unitsPerInch, (Size{72, 72}));
  EXPECT_EQ(m.defaultGammaTableSampleCount, 0u);
}

// A display service that reports more samples than it was given room for.
class OverreportingDisplays final : public platform::DisplayConfig {
 public:
  bool isBuiltin(platform::DisplayId) const override { return false; }
  Size physicalSize(platform::DisplayId) const override { return {0, 0}; }
  std::optional<platform::DisplayMode> currentMode(platform::DisplayId) const override {
    return std::nullopt;
  }
  platform::TransferStatus getTransfer(platform::DisplayId, std::uint32_t capacity, std::span<float> red,
                                       std::span<float>, std::span<float>, std::uint32_t& sampleCount) override {
    // Writes only within the capacity the caller offers, then claims 1024 samples.
    for (std::uint32_t i = 0; i < capacity; ++i) red[i] = 1.0f;
    sampleCount = 1024;
    return {};
  }
  platform::TransferStatus setTransfer(platform::DisplayId, std::uint32_t, std::span<const float>,
                                       std::span<const float>, std::span<const float>) override {
    return {};
  }
  void restoreColorSyncSettings() override {}
};

TEST_F(DisplayFacts, ReportedSampleCountIsClampedToTheCapacity) {
  OverreportingDisplays displays;
  auto screen = mac->addBuiltInXdr();
  const OrvaneMonitor m = OrvaneMonitor::make(*screen, displays, mac->system());
  // make() clamps the count to its 256 capacity, so the record never claims more samples than its
  // tables hold.
  EXPECT_EQ(m.defaultGammaTableSampleCount, 256u);
  EXPECT_EQ(m.defaultGammaTableRed.size(), 256u);
}

TEST_F(DisplayFacts, PixelsPerInchFallsBackInsteadOfDividingByZero) {
  struct Case {
    Size mm;
    bool deviceSizeMissing;
    Size expected;
  };
  // 1920·25.4/508 = 96 and 1080·25.4/254 = 108. Any zero millimetre side, or a missing device
  // size, falls back to 72×72.
  const Case cases[] = {
      {{508, 254}, false, {1920 * 25.4 / 508, 1080 * 25.4 / 254}},
      {{0, 0}, false, {72, 72}},
      {{508, 0}, false, {72, 72}},
      {{508, 254}, true, {72, 72}},
  };
  platform::DisplayId id = 20;
  for (const auto& c : cases) {
    ScreenSpec spec = ScreenSpec::ordinary(id++, "Monitor", Rect{0, 0, 1920, 1080});
    spec.physicalSizeMM = c.mm;
    spec.deviceSizeMissing = c.deviceSizeMissing;
    auto screen = mac->addScreen(spec);
    EXPECT_EQ(pixelsPerInch(*screen, mac->displays()), c.expected) << c.mm.width << "x" << c.mm.height;
    // physicalSize returns the millimetres as given, zeros included.
    EXPECT_EQ(physicalSize(*screen, mac->displays()), c.mm);
  }
}

TEST_F(DisplayFacts, BrightnessGoesThroughAsFloat) {
  auto builtIn = mac->addBuiltInXdr();
  ScreenSpec spec = ScreenSpec::ordinary(5, "Monitor", Rect{1512, 0, 1920, 1080});
  spec.brightnessSupported = false;
  mac->addScreen(spec);

  const CoreDisplayStuff stuff(mac->displays());
  // The double 0.65 is stored as the float 0.65f.
  stuff.setBrightness(1, 0.65);
  EXPECT_EQ(builtIn->brightnessLevel(), 0.65f);
  EXPECT_EQ(stuff.getBrightness(1), static_cast<double>(0.65f));  // widened, not re-rounded

  // Display 5 has no brightness control, so setting it leaves nothing to read back.
  stuff.setBrightness(5, 0.5);
  EXPECT_EQ(stuff.getBrightness(5), 0.0);   // no brightness control: reads 0
  EXPECT_EQ(stuff.getBrightness(0), 0.0);   // no display id
  EXPECT_EQ(stuff.getBrightness(42), 0.0);  // unknown display
}

}  // namespace
}  // namespace orvane

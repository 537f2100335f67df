// With simulated displays the fallback mode runs as on the simulated Mac: the fallback video's
// stand-in is found in the bundle, attached to each trigger window and reported ready, and the
// simulated display answers it with its headroom.
#include <gtest/gtest.h>

#include <string>

#include "DesktopAppFixture.h"
#include "ScreenshotHarness.h"
#include "Platform/Desktop/Ui/DesktopAlerts.h"

namespace orvane::testing {
namespace {

TEST(SimulatedFallbackVideo, TheFallbackModeBoostsTheSimulatedDisplays) {
  DesktopAppFixture app(ORVANE_TEST_RESOURCES,
                        R"({"seenOnboarding": true, "seenV2Onboarding": true, "useWhiteFallback": true})");
  std::string log;
  auto logHas = [&](const char* text) { return log.find(text) != std::string::npos; };
  ASSERT_TRUE(spinUntil([&] {
    log = readTechnicalLog();
    return logHas("HDR gate ready display") || logHas("ERROR HDR fallback video");
  })) << log;
  EXPECT_TRUE(logHas("mode=fallback-video")) << log;
  EXPECT_TRUE(logHas("HDR fallback video attached display=")) << log;
  ASSERT_FALSE(logHas("ERROR HDR fallback video")) << log;
  EXPECT_TRUE(spinUntil([&] {
    log = readTechnicalLog();
    return logHas("HDR fallback video ready display=") && logHas("HDR gate ready display");
  })) << log;
  EXPECT_TRUE(app.desktop->alerts().openDialogs().empty());
}

}  // namespace
}  // namespace orvane::testing

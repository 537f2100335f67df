/*
 * Tests SimulatedDisplays over the real X screens: it mirrors each real screen as a simulated
 * extended-range display, raises that display's EDR level while a trigger window shows on it, and
 * takes transfer tables without touching the real CRTC's gamma ramps. The trigger window is then
 * closed and the level must come back.
 */
#include "Orvane/App/SimulatedDisplays.h"

#include <gtest/gtest.h>

#include <vector>

#include "DesktopTestSupport.h"
#include "Platform/Desktop/DesktopScreens.h"
#include "Platform/Desktop/Ui/DesktopWindows.h"
#include "Platform/Desktop/QtMainLoop.h"
#include "Platform/Desktop/X11/RandrGammaMethod.h"
#include "Platform/Desktop/X11/RandrOutputs.h"
#include "Platform/Desktop/X11/XDisplayHandle.h"
#include "Platform/Host/HostClock.h"

using namespace std::chrono_literals;
using namespace orvane::platform;
using namespace orvane::platform::desktop;
using orvane::SimulatedDisplays;
using orvane::testing::spinUntil;

namespace {

TEST(SimulatedDisplays, ARealTriggerWindowRaisesTheSimulatedEdrOfItsScreenAndRealRampsStayUntouched) {
  QtMainLoop loop;
  host::HostClock clock;
  XDisplayHandle x;
  DesktopScreens real(loop, x);
  SimulatedDisplays simulated(loop, clock, real);
  DesktopWindows windows(simulated.displays(), x, ORVANE_TEST_RESOURCES);
  // Overlays are not mapped without a compositor, so without this override the trigger window
  // would never show and EDR would never rise.
  windows.setCompositorOverride(true);
  simulated.attach(&windows);

  // One simulated XDR display per real screen: its id, frame and name; the first built in.
  const auto screens = simulated.displays().screens();
  ASSERT_EQ(screens.size(), 1u);
  const auto& screen = *screens.front();
  EXPECT_EQ(screen.displayId(), real.mainScreen()->displayId());
  EXPECT_EQ(screen.frame(), real.mainScreen()->frame());
  EXPECT_EQ(screen.localizedName(), real.mainScreen()->localizedName());
  EXPECT_GT(screen.edrPotential(), 1.0);
  EXPECT_TRUE(simulated.displays().isBuiltin(*screen.displayId()));
  EXPECT_EQ(screen.edrCurrent(), 1.0);

  auto trigger = orvane::testing::showTriggerWindow(windows, windows, true);
  // edrCurrent is exactly 1.0 before this, so the 1.05 threshold demands a clear rise rather than
  // a rounding difference.
  ASSERT_TRUE(spinUntil([&] { return screen.edrCurrent() > 1.05; }));

  // Boosted tables go to the simulated display only.
  RandrGammaMethod gamma(x);
  const auto crtc = readRandrOutputs(x).front().crtc;
  const auto before = gamma.read(crtc);
  std::vector<float> boosted(256);
  // Entry i is 1.8 × i / 255: 0 at i = 0, about 0.90 at i = 128 and 1.8 at i = 255, so every entry
  // from i = 142 up exceeds 1.0.
  for (std::size_t i = 0; i < boosted.size(); ++i) boosted[i] = 1.8f * static_cast<float>(i) / 255.0f;
  EXPECT_EQ(simulated.displays().setTransfer(*screen.displayId(), 256, boosted, boosted, boosted), TransferStatus{});
  // Comparing the whole table read before and after the call shows that the real CRTC received
  // nothing.
  EXPECT_EQ(gamma.read(crtc), before);

  trigger.window->close();
  // With the only trigger closed, the level must settle on exactly 1.0 again.
  ASSERT_TRUE(spinUntil([&] { return screen.edrCurrent() == 1.0; }));
}

}  // namespace

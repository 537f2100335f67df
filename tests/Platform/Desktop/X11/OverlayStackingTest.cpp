#include "Platform/Desktop/X11/OverlayStacking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "../XvfbTest.h"
#include "support/desktop/RoundTripRelay.h"
#include "support/desktop/SelfRaisingWindow.h"

#include <X11/Xlib.h>

namespace orvane::platform::desktop {
namespace {

using namespace std::chrono_literals;

// No window manager runs on the suite's server: each window goes where its program asks. The
// overlay is a window of the test's client, as Orvane's would be, handed to the stacking.
class OverlayStackingTest : public test::XvfbTest {
 protected:
  unsigned long overlay(Display* display) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const ::Window window =
        XCreateWindow(display, DefaultRootWindow(display), 0, 0, 400, 300, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
  }

  // The root window's children, bottom to top.
  std::vector<::Window> stack() {
    ::Window root = None, parent = None;
    ::Window* children = nullptr;
    unsigned int count = 0;
    std::vector<::Window> out;
    if (XQueryTree(client_, DefaultRootWindow(client_), &root, &parent, &children, &count) != 0)
      out.assign(children, children + count);
    if (children != nullptr) XFree(children);
    return out;
  }
  std::size_t positionOf(unsigned long window) {
    const auto windows = stack();
    return static_cast<std::size_t>(std::find(windows.begin(), windows.end(), window) - windows.begin());
  }
};

// Another program has 20 000 windows above the overlay (unmapped: mapping thousands costs the X
// server seconds, and the stacking asks the same of them), and a managed one, at the top or
// under them all. Whatever their number, a look at the stack is two round trips (the stack, then
// the kind of every window not known yet, all asked at once), and at most kMaxExamined windows
// are examined, from the top: past them, the overlays go above the windows not examined,
// managed or not, and stay under the examined ones (none of them managed).
TEST_F(OverlayStackingTest, ALookAtAnyStackIsTwoRoundTripsAndExaminesTheHighestWindowsOnly) {
  constexpr int kMany = 20000;
  for (const bool managedOnTop : {true, false}) {
    SCOPED_TRACE(managedOnTop ? "a managed window on top" : "a managed window under the others");
    orvane::testing::RoundTripRelay relay(displayName());
    ASSERT_FALSE(relay.displayName().empty());
    const auto services = XEventPump::open(relay.displayName());
    ASSERT_TRUE(services);
    OverlayStacking stacking(services);
    const unsigned long shade = overlay(client_);
    stacking.setOverlays({shade});

    // The other program's windows go away with its connection.
    Display* other = XOpenDisplay(displayName().c_str());
    ASSERT_NE(other, nullptr);
    const auto managedWindow = [&] {
      const ::Window window = XCreateSimpleWindow(other, DefaultRootWindow(other), 10, 10, 100, 100, 0, 0, 0);
      XMapWindow(other, window);
      return window;
    };
    const ::Window lower = managedOnTop ? None : managedWindow();
    for (int i = 0; i < kMany; ++i)
      XCreateSimpleWindow(other, DefaultRootWindow(other), i % 400, i / 400, 1, 1, 0, 0, 0);
    const ::Window upper = managedOnTop ? managedWindow() : None;
    XSync(other, False);

    const auto before = relay.roundTrips();
    EXPECT_TRUE(stacking.restack());
    EXPECT_EQ(relay.roundTrips() - before, 2u);
    ASSERT_TRUE(services->sync());  // the restacking done before the test's client looks
    const auto windows = stack();
    const std::size_t at = positionOf(shade);
    if (managedOnTop) {
      EXPECT_GT(at, positionOf(upper));
      EXPECT_EQ(at, windows.size() - 1);
    } else {
      // Right under the highest kMaxExamined windows.
      EXPECT_GT(at, positionOf(lower));
      EXPECT_EQ(windows.size() - 1 - at, OverlayStacking::kMaxExamined);
    }

    // Settled: the next look finds nothing to do, and asks for nothing but the stack.
    const auto settled = relay.roundTrips();
    EXPECT_FALSE(stacking.restack());
    EXPECT_EQ(relay.roundTrips() - settled, 1u);

    stacking.setOverlays({});
    XCloseDisplay(other);
    XDestroyWindow(client_, shade);
    XSync(client_, False);
  }
}

// Without a window manager, a window that raises itself whenever it is covered fights the
// overlays: they go back on top at most four times a second (a look at the stack every 250 ms at
// most), however fast the other program raises.
TEST_F(OverlayStackingTest, AWindowThatRaisesItselfWhenCoveredIsFoughtAtMostFourTimesASecond) {
  const auto services = XEventPump::open(displayName());
  ASSERT_TRUE(services);
  OverlayStacking stacking(services);
  const unsigned long shade = overlay(client_);
  stacking.setOverlays({shade});

  const auto start = std::chrono::steady_clock::now();
  orvane::testing::SelfRaisingWindow fighter(displayName(), 50, 50, 100, 100, shade);
  ASSERT_TRUE(fighter.isOpen());
  // The fight is on (the limit only bounds a hang), and goes on for a while.
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return fighter.restacksOfWatched() >= 2; }));
  orvane::testing::spinFor(1s);
  fighter.stop();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Every restack seen came from a look in that time; looks lie 250 ms apart at least.
  const auto most = static_cast<int>(elapsed / 250ms) + 1;
  EXPECT_LE(fighter.restacksOfWatched(), most)
      << "in " << std::chrono::duration<double>(elapsed).count() << " s";
  EXPECT_GE(fighter.raises(), 1);
  stacking.setOverlays({});
  XDestroyWindow(client_, shade);
  XSync(client_, False);
}

}  // namespace
}  // namespace orvane::platform::desktop

/*
 * Runs the same grab-and-watch checks as the Observation-based hot-key test, but over the id-based
 * X11HotKeys. add returns an optional RegistrationId, observe delivers every registration's events
 * tagged with its id, and remove stops reporting for one id.
 */
#include "Platform/Desktop/X11HotKeys.h"

#include <gtest/gtest.h>

#include <vector>

#include "XvfbTest.h"

#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace orvane::platform::desktop {
namespace {

using namespace std::chrono_literals;
using X11HotKeysTest = test::XvfbTest;

TEST_F(X11HotKeysTest, ChordsAreGrabbedAndBrightnessKeysWatched) {
  X11HotKeys hotKeys(connection_, loop_);
  const auto toggle = hotKeys.add(0x09, 0x1900);
  const auto up = hotKeys.add(144, 0);
  const auto down = hotKeys.add(145, 0);
  ASSERT_TRUE(toggle && up && down);
  std::vector<std::pair<X11HotKeys::RegistrationId, bool>> events;
  // Stores each event as an (id, pressed) pair, in arrival order across all registrations.
  auto observation = hotKeys.observe([&](const X11HotKeys::Event& e) { events.emplace_back(e.registration, e.pressed); });
  syncServices();

  // The brightness keys are not grabbed: the desktop can still have them.
  static int errors = 0;
  errors = 0;
  // The counter is static because only a captureless lambda converts to the Xlib handler type.
  auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) { return ++errors, 0; });
  XGrabKey(client_, XKeysymToKeycode(client_, XF86XK_MonBrightnessDown), 0, DefaultRootWindow(client_), False,
           GrabModeAsync, GrabModeAsync);
  XSync(client_, False);
  XSetErrorHandler(previous);
  EXPECT_EQ(errors, 0);

  key(XF86XK_MonBrightnessDown, true);
  key(XF86XK_MonBrightnessDown, false);
  // Control, Alt and Super go down before V and come up in reverse order, the same sequence the
  // fixture's chord uses.
  for (KeySym m : {XK_Control_L, XK_Alt_L, XK_Super_L}) key(m, true);
  key(XK_v, true);
  key(XK_v, false);
  for (KeySym m : {XK_Super_L, XK_Alt_L, XK_Control_L}) key(m, false);
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return events.size() >= 4; }));
  orvane::testing::spinFor(100ms);
  const std::vector<std::pair<X11HotKeys::RegistrationId, bool>> expected{
      {*down, true}, {*down, false}, {*toggle, true}, {*toggle, false}};
  EXPECT_EQ(events, expected);

  // Removed registrations report nothing.
  events.clear();
  hotKeys.remove(*down);
  key(XF86XK_MonBrightnessDown, true);
  key(XF86XK_MonBrightnessDown, false);
  key(XF86XK_MonBrightnessUp, true);
  key(XF86XK_MonBrightnessUp, false);
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return events.size() >= 2; }));
  orvane::testing::spinFor(100ms);
  // After down is removed only up remains, so just its press and release arrive.
  EXPECT_EQ(events, (std::vector<std::pair<X11HotKeys::RegistrationId, bool>>{{*up, true}, {*up, false}}));
}

}  // namespace
}  // namespace orvane::platform::desktop

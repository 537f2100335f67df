/*
 * Checks X11HotKeys against the suite's Xvfb server. Each registerHotKey call returns an
 * Observation that holds the registration, and the handler receives a KeyPhase for each press and
 * release. observeReleases counts releases across all registrations. Keys are injected from a
 * second client, which then tries XGrabKey itself to learn which keys the services hold
 * exclusively.
 */
#include "Platform/Desktop/X11/X11HotKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../XvfbTest.h"

#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace orvane::platform::desktop {
namespace {

using namespace std::chrono_literals;

class X11HotKeysTest : public test::XvfbTest {
 protected:
  // A handler that writes "<name>+" at a press and "<name>-" at a release into heard.
  HotKeyHandler recorder(std::string name) {
    // The name is captured by value, so each handler keeps its own label. The this capture makes
    // every handler append to the one shared heard list.
    return [this, name](KeyPhase phase) { heard.push_back(name + (phase == KeyPhase::Pressed ? "+" : "-")); };
  }
  // Holds every handler's calls in arrival order. It is cleared between phases so each expectation
  // sees only its own phase.
  std::vector<std::string> heard;
};

TEST_F(X11HotKeysTest, ChordsAreGrabbedAndBrightnessKeysWatched) {
  X11HotKeys hotKeys(connection_, loop_);
  const Observation toggle = hotKeys.registerHotKey({0x09, 0x1900}, recorder("toggle"));
  const Observation up = hotKeys.registerHotKey({144, 0}, recorder("up"));
  Observation down = hotKeys.registerHotKey({145, 0}, recorder("down"));
  ASSERT_TRUE(toggle.active() && up.active() && down.active());
  int releases = 0;
  // The count reaches 2 after down and toggle each release once, and 3 when only up reports after
  // down is dropped.
  const Observation observer = hotKeys.observeReleases([&] { ++releases; });
  // A round trip on the services' connection, so their grabs reach the server before any key is
  // injected.
  syncServices();

  // The brightness keys are not grabbed: the desktop can still have them.
  static int errors = 0;
  // Only a captureless lambda converts to Xlib's handler type, so the counter must be static. It
  // is reset so that a repeated run starts from zero.
  errors = 0;
  auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) { return ++errors, 0; });
  XGrabKey(client_, XKeysymToKeycode(client_, XF86XK_MonBrightnessDown), 0, DefaultRootWindow(client_), False,
           GrabModeAsync, GrabModeAsync);
  // The sync makes any BadAccess from the grab arrive while the counting handler is still
  // installed.
  XSync(client_, False);
  XSetErrorHandler(previous);
  EXPECT_EQ(errors, 0);

  key(XF86XK_MonBrightnessDown, true);
  key(XF86XK_MonBrightnessDown, false);
  chord(XK_v);
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return heard.size() >= 4; }));
  // The extra wait lets a duplicate or stray event show up in the exact comparison.
  orvane::testing::spinFor(100ms);
  EXPECT_EQ(heard, (std::vector<std::string>{"down+", "down-", "toggle+", "toggle-"}));
  EXPECT_EQ(releases, 2);

  // A dropped registration reports nothing.
  heard.clear();
  down.reset();
  key(XF86XK_MonBrightnessDown, true);
  key(XF86XK_MonBrightnessDown, false);
  key(XF86XK_MonBrightnessUp, true);
  key(XF86XK_MonBrightnessUp, false);
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return heard.size() >= 2; }));
  orvane::testing::spinFor(100ms);
  EXPECT_EQ(heard, (std::vector<std::string>{"up+", "up-"}));
  EXPECT_EQ(releases, 3);
}

TEST_F(X11HotKeysTest, AChordIsRegisteredOnceAndGivenBackWhenDropped) {
  X11HotKeys hotKeys(connection_, loop_);
  Observation first = hotKeys.registerHotKey({0x02, 0x1900}, recorder("first"));
  ASSERT_TRUE(first.active());
  EXPECT_FALSE(hotKeys.registerHotKey({0x02, 0x1900}, recorder("second")).active());
  syncServices();
  chord(XK_d);
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return heard.size() >= 2; }));
  orvane::testing::spinFor(100ms);
  EXPECT_EQ(heard, (std::vector<std::string>{"first+", "first-"}));

  // Dropped: the server's grab goes with it, so another client can take the chord.
  first.reset();
  syncServices();
  static int errors = 0;
  errors = 0;
  auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) { return ++errors, 0; });
  XGrabKey(client_, XKeysymToKeycode(client_, XK_d), ControlMask | Mod1Mask | Mod4Mask, DefaultRootWindow(client_),
           False, GrabModeAsync, GrabModeAsync);
  XSync(client_, False);
  XSetErrorHandler(previous);
  EXPECT_EQ(errors, 0);
}

}  // namespace
}  // namespace orvane::platform::desktop

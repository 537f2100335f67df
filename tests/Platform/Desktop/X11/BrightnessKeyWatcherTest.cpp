/*
 * Drives a brightness key watcher on the test's X server by sending key presses and checking the
 * press and release events its observer receives. Each test builds the watcher on the fixture's
 * connection and loop and registers an observer. It then calls syncServices before sending keys,
 * so the watcher's subscription is in place before the first key arrives. The tests cover a held
 * key, a release the watcher never hears, and a key grab held by another client.
 */
#include "Platform/Desktop/X11/BrightnessKeyWatcher.h"

#include <gtest/gtest.h>

#include <vector>

#include "../XvfbTest.h"

#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace orvane::platform::desktop {
namespace {

using namespace std::chrono_literals;

using BrightnessKeyWatcherTest = test::XvfbTest;

TEST_F(BrightnessKeyWatcherTest, HeldKeysReportOnePressAndOneRelease) {
  BrightnessKeyWatcher watcher(connection_, loop_);
  ASSERT_TRUE(watcher.available());
  std::vector<std::pair<BrightnessKey, bool>> events;
  auto observation = watcher.observeKeys([&](const BrightnessKeyEvent& e) { events.emplace_back(e.key, e.pressed); });
  syncServices();

  key(XF86XK_MonBrightnessUp, true);
  // The key stays down for 400 ms, yet the expected list holds a single press for it.
  orvane::testing::spinFor(400ms);
  key(XF86XK_MonBrightnessUp, false);
  key(XF86XK_MonBrightnessDown, true);
  key(XF86XK_MonBrightnessDown, false);
  key(XF86XK_AudioRaiseVolume, true);  // other keys are not reported
  key(XF86XK_AudioRaiseVolume, false);
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return events.size() >= 4; }));
  // After four events arrive, waiting 150 ms more gives any extra event time to come in, so the
  // comparison below would catch it.
  orvane::testing::spinFor(150ms);
  const std::vector<std::pair<BrightnessKey, bool>> expected{
      {BrightnessKey::Up, true}, {BrightnessKey::Up, false}, {BrightnessKey::Down, true}, {BrightnessKey::Down, false}};
  EXPECT_EQ(events, expected);
}

TEST_F(BrightnessKeyWatcherTest, AReleaseThatNeverCameIsFoundByTheHeldKeyCheck) {
  BrightnessKeyWatcher watcher(connection_, loop_);
  ASSERT_TRUE(watcher.available());
  std::vector<bool> events;
  auto observation = watcher.observeKeys([&](const BrightnessKeyEvent& e) { events.push_back(e.pressed); });
  syncServices();
  key(XF86XK_MonBrightnessDown, true);
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return events.size() == 1; }));

  // The release is lost: the connection stops hearing raw key events before it comes.
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  // An all-zero mask on the root window for all master devices replaces this connection's XInput2
  // selection, so the server stops sending it raw key events.
  XIEventMask none{XIAllMasterDevices, sizeof bits, bits};
  XISelectEvents(connection_->display(), connection_->root(), &none, 1);
  XSync(connection_->display(), False);
  key(XF86XK_MonBrightnessDown, false);
  // With no raw release delivered, the second event cannot come from the event stream. The test
  // waits for it up to spinUntil's limit.
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return events.size() == 2; }));
  EXPECT_EQ(events, (std::vector<bool>{true, false}));
}

TEST_F(BrightnessKeyWatcherTest, TheKeysStayFreeForTheDesktop) {
  BrightnessKeyWatcher watcher(connection_, loop_);
  ASSERT_TRUE(watcher.available());
  // The desktop's own brightness handler grabs the key; that must not collide with us.
  static int errors = 0;
  // errors is static because a captureless lambda is needed to convert to Xlib's handler function
  // pointer. It is reset because a static keeps its value across runs.
  errors = 0;
  auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) { return ++errors, 0; });
  XGrabKey(client_, XKeysymToKeycode(client_, XF86XK_MonBrightnessUp), AnyModifier, DefaultRootWindow(client_),
           False, GrabModeAsync, GrabModeAsync);
  // XSync makes any error from the grab, such as BadAccess for a key already grabbed, reach the
  // counting handler before the previous one is restored.
  XSync(client_, False);
  XSetErrorHandler(previous);
  EXPECT_EQ(errors, 0);

  // While the desktop holds the grab, the raw events still reach us.
  std::vector<bool> presses;
  auto observation = watcher.observeKeys([&](const BrightnessKeyEvent& e) { presses.push_back(e.pressed); });
  syncServices();
  // These are sent while client_ holds the grab on this key.
  key(XF86XK_MonBrightnessUp, true);
  key(XF86XK_MonBrightnessUp, false);
  EXPECT_TRUE(orvane::testing::spinUntil([&] { return presses.size() == 2; }));
}

}  // namespace
}  // namespace orvane::platform::desktop

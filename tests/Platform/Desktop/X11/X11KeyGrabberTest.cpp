#include "Platform/Desktop/X11/X11KeyGrabber.h"

#include <gtest/gtest.h>

#include <vector>

#include "../LogCapture.h"
#include "Platform/Desktop/X11/CarbonKeyMap.h"
#include "Platform/Desktop/X11/XEventPump.h"
#include "../XvfbTest.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace orvane::platform::desktop {
namespace {

using namespace std::chrono_literals;

constexpr KeyChord kToggleChord{0x09, 0x1900};  // control + option + command + V

using X11KeyGrabberTest = test::XvfbTest;

TEST_F(X11KeyGrabberTest, UsLayoutKeysSitWhereTheTableExpectsThem) {
  struct Case {
    std::uint32_t carbon;
    KeySym sym;
  };
  for (const Case c : {Case{0x09, XK_v}, Case{0x02, XK_d}, Case{0x00, XK_a}, Case{0x0C, XK_q}, Case{0x06, XK_z},
                       Case{0x12, XK_1}, Case{0x1D, XK_0}, Case{0x2B, XK_comma}, Case{0x27, XK_apostrophe},
                       Case{0x24, XK_Return}, Case{0x7B, XK_Left}, Case{0x60, XK_F5}, Case{0x4C, XK_KP_Enter}}) {
    const auto x = CarbonKeyMap::xKeyCode(c.carbon);
    ASSERT_TRUE(x);
    EXPECT_EQ(XkbKeycodeToKeysym(client_, *x, 0, 0), c.sym) << "carbon " << c.carbon;
  }
}

TEST_F(X11KeyGrabberTest, InjectedChordGivesOnePressAndOneReleaseWhateverTheLocks) {
  X11KeyGrabber grabber(connection_, loop_);
  const auto id = grabber.grab(kToggleChord);
  ASSERT_TRUE(id);
  std::vector<GrabbedKeyEvent> events;
  auto observation = grabber.observeKeys([&](const GrabbedKeyEvent& e) { events.push_back(e); });
  syncServices();

  for (KeySym lock : std::vector<KeySym>{NoSymbol, XK_Caps_Lock, XK_Num_Lock}) {
    SCOPED_TRACE(lock);
    events.clear();
    if (lock != NoSymbol) key(lock, true), key(lock, false);  // the lock is on
    // Held long enough for the server's auto-repeat to start.
    chord(XK_v, 700ms);
    ASSERT_TRUE(orvane::testing::spinUntil([&] { return events.size() >= 2; }));
    orvane::testing::spinFor(50ms);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, *id);
    EXPECT_TRUE(events[0].pressed);
    EXPECT_FALSE(events[1].pressed);
    if (lock != NoSymbol) key(lock, true), key(lock, false);  // and off again
  }

  // The chord without command is not ours.
  events.clear();
  for (KeySym m : {XK_Control_L, XK_Alt_L}) key(m, true);
  key(XK_v, true), key(XK_v, false);
  for (KeySym m : {XK_Alt_L, XK_Control_L}) key(m, false);
  orvane::testing::spinFor(100ms);
  EXPECT_TRUE(events.empty());

  grabber.ungrab(*id);
  chord(XK_v);
  orvane::testing::spinFor(100ms);
  EXPECT_TRUE(events.empty());
}

TEST_F(X11KeyGrabberTest, AChordHeldByAnotherProgramIsNotRegisteredAndLoggedOnce) {
  // The other program: a client of its own holding the same grab.
  Display* other = XOpenDisplay(displayName().c_str());
  ASSERT_TRUE(other);
  const auto v = *CarbonKeyMap::xKeyCode(0x09);
  XGrabKey(other, v, ControlMask | Mod1Mask | Mod4Mask, DefaultRootWindow(other), False, GrabModeAsync,
           GrabModeAsync);
  XSync(other, False);

  test::LogCapture log;
  {
    X11KeyGrabber grabber(connection_, loop_);
    EXPECT_FALSE(grabber.grab(kToggleChord));
    EXPECT_FALSE(grabber.grab(kToggleChord));
    EXPECT_EQ(log.count("held by another program"), 1);
    // Another chord still works on the same connection.
    EXPECT_TRUE(grabber.grab({0x02, 0x1900}));

    // Once the other program lets go, the chord can be registered.
    XUngrabKey(other, v, ControlMask | Mod1Mask | Mod4Mask, DefaultRootWindow(other));
    XSync(other, False);
    EXPECT_TRUE(grabber.grab(kToggleChord));
  }
  // The variants our refused attempt had taken were given back: the other program can grab
  // every one of them again.
  static int errors = 0;
  auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) { return ++errors, 0; });
  XGrabKey(other, v, ControlMask | Mod1Mask | Mod4Mask | LockMask, DefaultRootWindow(other), False,
           GrabModeAsync, GrabModeAsync);
  XSync(other, False);
  XSetErrorHandler(previous);
  EXPECT_EQ(errors, 0);
  XCloseDisplay(other);
}

TEST_F(X11KeyGrabberTest, ChordsWithoutAnX11EquivalentAreRefused) {
  X11KeyGrabber grabber(connection_, loop_);
  test::LogCapture log;
  EXPECT_FALSE(grabber.grab({0x37, 0x1900}));    // the command key itself
  EXPECT_FALSE(grabber.grab({0x09, 0x0400}));    // Caps Lock as a modifier
  EXPECT_FALSE(grabber.grab({0x09, 0x1C0000}));  // event flags, not a Carbon mask
  EXPECT_EQ(log.lines().size(), 3);
}

}  // namespace
}  // namespace orvane::platform::desktop

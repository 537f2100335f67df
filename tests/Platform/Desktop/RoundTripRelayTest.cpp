#include "support/desktop/RoundTripRelay.h"

#include <gtest/gtest.h>

#include <vector>

#include "XvfbTest.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace orvane::platform::desktop {
namespace {

using RoundTripRelayTest = test::XvfbTest;

// The relay that the round-trip counts of the X11 services' tests rest on: it counts every wait
// for the server, counts a batch of requests whose replies are awaited together as one, and lets
// the events through to a connection read from the event loop.
TEST_F(RoundTripRelayTest, CountsEachWaitForTheServerOnceAndLetsEventsThrough) {
  orvane::testing::RoundTripRelay relay(displayName());
  ASSERT_FALSE(relay.displayName().empty());
  const auto relayed = XEventPump::open(relay.displayName());
  ASSERT_TRUE(relayed);
  Display* display = relayed->display();

  for (const int syncs : {1, 7}) {
    const auto before = relay.roundTrips();
    for (int i = 0; i < syncs; ++i) XSync(display, False);
    EXPECT_EQ(relay.roundTrips() - before, static_cast<std::uint64_t>(syncs));
  }

  xcb_connection_t* connection = XGetXCBConnection(display);
  const auto before = relay.roundTrips();
  std::vector<xcb_get_input_focus_cookie_t> asked;
  for (int i = 0; i < 5000; ++i) asked.push_back(xcb_get_input_focus(connection));
  // Else xcb keeps what its buffer holds past the replies first waited for: a second round trip.
  xcb_flush(connection);
  int answered = 0;
  for (const auto cookie : asked) {
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(connection, cookie, nullptr);
    answered += reply != nullptr ? 1 : 0;
    free(reply);
  }
  EXPECT_EQ(answered, 5000);
  EXPECT_EQ(relay.roundTrips() - before, 1u);

  // Another client's change reaches the relayed connection's listener through the event loop.
  XSelectInput(display, relayed->root(), PropertyChangeMask);
  XSync(display, False);
  const Atom marker = XInternAtom(client_, "ORVANE_TEST_MARKER", False);
  bool seen = false;
  const auto listener = relayed->addListener(
      [&](XEvent& e) { seen = seen || (e.type == PropertyNotify && e.xproperty.atom == marker); });
  const long value = 1;
  XChangeProperty(client_, DefaultRootWindow(client_), marker, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&value), 1);
  XSync(client_, False);
  EXPECT_TRUE(orvane::testing::spinUntil([&] { return seen; }));
  relayed->removeListener(listener);
}

}  // namespace
}  // namespace orvane::platform::desktop

#include "Platform/Desktop/X11/XEventPump.h"

#include <gtest/gtest.h>
#include <poll.h>

#include "../LogCapture.h"
#include "../XvfbTest.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace orvane::platform::desktop {
namespace {

using namespace std::chrono_literals;

using XEventPumpTest = test::XvfbTest;

// An idle loop turn makes no system call for the connection, so events that a read outside the
// dispatch moved into Xlib's queue (the socket drained, never readable again for them) must
// still reach the listeners: after a round trip, and after a read that sent no request.
TEST_F(XEventPumpTest, EventsReadOutsideTheDispatchStillReachListeners) {
  Display* display = connection_->display();
  XSelectInput(display, connection_->root(), PropertyChangeMask);
  const Atom marker = XInternAtom(display, "ORVANE_TEST_MARKER", False);
  int seen = 0;
  const auto listener = connection_->addListener([&](XEvent& e) {
    if (e.type == PropertyNotify && e.xproperty.atom == marker) ++seen;
  });
  orvane::testing::spinFor(50ms);

  const auto changeMarker = [&] {
    const long value = 1;
    XChangeProperty(client_, DefaultRootWindow(client_), marker, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    XSync(client_, False);
    // Until the server has sent the event to the services' connection (the limit bounds a hang).
    pollfd readable{ConnectionNumber(display), POLLIN, 0};
    ASSERT_EQ(::poll(&readable, 1, 60'000), 1);
  };

  changeMarker();
  XSync(display, False);  // a round trip reads the event into Xlib's queue
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return seen == 1; }));

  changeMarker();
  ASSERT_GT(XEventsQueued(display, QueuedAfterReading), 0);  // read without a request
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return seen == 2; }));
  connection_->removeListener(listener);
}

// The display's name comes from the environment: the line that says it did not open stays one.
TEST_F(XEventPumpTest, ADisplayThatDoesNotOpenIsNamedOnOneLine) {
  test::LogCapture log;
  EXPECT_EQ(XEventPump::open("EVIL\n2026-01-01 00:00:00.000 FORGED:0"), nullptr);
  ASSERT_EQ(log.lines().size(), 1);
  EXPECT_TRUE(log.lines()[0].startsWith("X11: no display EVIL\\n2026-01-01 00:00:00.000 FORGED:0; "))
      << log.lines()[0].toStdString();
}

}  // namespace
}  // namespace orvane::platform::desktop

#pragma once

struct _XDisplay;

namespace orvane::testing {

// A window manager reduced to what the tests need, on a connection of its own to $DISPLAY: it
// maps the windows that ask to be mapped, grants their configure requests and carries out
// _NET_WM_STATE requests on the window's property, as an EWMH window manager does. It handles
// events only inside pump(). Only one client at a time can redirect the root window's children:
// never beside RealWindowManager. Kept apart from Qt: Xlib's macros clash.
class FakeWindowManager {
 public:
  FakeWindowManager();
  ~FakeWindowManager();
  FakeWindowManager(const FakeWindowManager&) = delete;
  FakeWindowManager& operator=(const FakeWindowManager&) = delete;

  // Handles every request queued so far.
  void pump();

 private:
  _XDisplay* display_;
};

}  // namespace orvane::testing

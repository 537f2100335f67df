#pragma once

#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace orvane::testing {

// What the X server says about a top-level window (kept apart from Qt: Xlib's macros clash).
struct XWindowFacts {
  bool overrideRedirect = false;
  int rootX = 0;
  int rootY = 0;
  int width = 0;
  int height = 0;
  int inputRectangles = -1;          // of the input shape; 0 lets every click through
  std::optional<bool> inputHint{};   // WM_HINTS input, when set
  std::vector<std::string> netWmState;  // the atoms of _NET_WM_STATE, by name
};

std::optional<XWindowFacts> readXWindowFacts(_XDisplay* display, unsigned long window);

// Asks a top-level window to close as a window manager does on its title bar's button or its
// close key: a WM_DELETE_WINDOW client message from a connection of its own to $DISPLAY (the
// window stays; the program decides). False when the message could not be sent.
bool sendWindowManagerClose(unsigned long window);

}  // namespace orvane::testing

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

}  // namespace orvane::testing

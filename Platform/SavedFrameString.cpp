/*
 * Formats a window frame and its screen's visible frame as eight integers, each rounded by
 * std::lround (10.5 becomes 11) and followed by a space.
 */
#include "Platform/SavedFrameString.h"

#include <cmath>
#include <cstdio>

namespace orvane::platform {

std::string savedFrameString(const Rect& frame, const Rect& screen) {
  char text[256];
  auto i = [](double v) { return static_cast<long long>(std::lround(v)); };
  std::snprintf(text, sizeof text, "%lld %lld %lld %lld %lld %lld %lld %lld ", i(frame.x), i(frame.y),
                i(frame.width), i(frame.height), i(screen.x), i(screen.y), i(screen.width), i(screen.height));
  return text;
}

}  // namespace orvane::platform

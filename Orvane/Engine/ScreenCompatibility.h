#pragma once

#include <string>

#include "Platform/Platform.h"

namespace orvane {

// Which displays may be boosted at all.
class ScreenCompatibility {
 public:
  ScreenCompatibility() = delete;

  // Potential extended range 16 (built-in XDR panels), 10 with the exact name "Pro Display XDR",
  // or 10 with a name containing "Studio Display XD". A known model at potential 5 is on a
  // 500-nits profile: that writes an error line and shows the alert, at every call.
  static bool isBoostableDisplay(const platform::ScreenRef& screen, const platform::Platform& platform);

  // A warning on the given screen with the text and the buttons "Open Settings" and "OK";
  // "Open Settings" opens the system's Displays settings.
  static void show500NitsAlert(const platform::ScreenRef& screen, const std::string& text,
                               const platform::Platform& platform);
};

}  // namespace orvane

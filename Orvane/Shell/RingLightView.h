#pragma once

#include <chrono>
#include <cmath>

#include "Platform/Geometry.h"
#include "Platform/Preferences.h"
#include "Platform/ShapeLayers.h"
#include "Platform/Time.h"

namespace orvane {

// The ring light's look as a value (frame width in points, tone from white 0 to yellow 1) and
// the rules that draw it: the ring's shape and colour, and the fade while the pointer is near
// the top or bottom edge of its screen.
struct RingLightView {
  static constexpr double kDefaultBorderWidth = 80;
  static constexpr double kDefaultTone = 0;
  static constexpr double kCornerRadius = 40;
  // Changes smaller than these (or equal) are not applied to a drawn ring.
  static constexpr double kBorderWidthGate = 0.1;
  static constexpr double kToneGate = 0.01;
  static constexpr double kOpacityGate = 0.01;
  static constexpr platform::Ticks kPointerPollInterval = std::chrono::milliseconds(100);
  static constexpr platform::Ticks kFadeDuration = std::chrono::milliseconds(300);

  double borderWidth = kDefaultBorderWidth;
  double tone = kDefaultTone;

  // The thickness in use: "ringLightThickness" when it is above 0, else 80.
  static double thicknessInUse(const platform::Preferences& store);
  // The tone in use: "ringLightTone" when it is 0 or more, else 0.
  static double toneInUse(const platform::Preferences& store);

  // The inner rectangle's corner radius: max(0.1 w, cornerRadius - 0.3 w).
  static double innerCornerRadius(double borderWidth, double cornerRadius = kCornerRadius);
  // White blended toward yellow by the tone (1, 1, 1 - tone), opaque; a tone beyond 0...1 blends
  // as its nearest end.
  static platform::Rgba toneColor(double tone);
  // The band between the bounds (outer radius cornerRadius) and the bounds inset by the width.
  static platform::RingShape ringShape(const platform::Rect& bounds, double borderWidth, double tone,
                                       double cornerRadius = kCornerRadius);
  // 0 while the pointer lies on the screen (edges included) within the width of its top or
  // bottom edge; 1 anywhere else on the screen, and off it. The left and right bands do not count.
  static double targetOpacity(const platform::Point& pointer, const platform::Rect& screenFrame,
                              double borderWidth);

  // Whether a new value differs enough from the drawn one to be applied.
  static bool borderWidthChanged(double drawn, double next) { return std::abs(drawn - next) > kBorderWidthGate; }
  static bool toneChanged(double drawn, double next) { return std::abs(drawn - next) > kToneGate; }
  static bool opacityChanged(double current, double target) { return std::abs(current - target) > kOpacityGate; }

  friend bool operator==(const RingLightView&, const RingLightView&) = default;
};

}  // namespace orvane

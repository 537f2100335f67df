/*
 * Pure rules for the ring light: the two preferences read with fallbacks, the inner corner radius,
 * the tone colour, the ring's shape and the pointer-driven target opacity.
 */
#include "Orvane/Shell/RingLightView.h"

#include <algorithm>
#include <cmath>

#include "Orvane/Engine/PreferenceKeys.h"

namespace orvane {

double RingLightView::thicknessInUse(const platform::Preferences& store) {
  const double stored = store.doubleValue(preference_keys::ringLightThickness.name);
  // A value that is not finite (hand-edited) would draw no ring at all.
  return std::isfinite(stored) && stored > 0 ? stored : kDefaultBorderWidth;
}

double RingLightView::toneInUse(const platform::Preferences& store) {
  const double stored = store.doubleValue(preference_keys::ringLightTone.name);
  // A negative or non-finite tone falls back to 0; a tone above 1 is kept, and toneColor draws it
  // as 1.
  return std::isfinite(stored) && stored >= 0 ? stored : kDefaultTone;
}

double RingLightView::innerCornerRadius(double borderWidth, double cornerRadius) {
  // Example: width 80, radius 40 gives max(8, 40 - 24) = 16; width 150 gives max(15, -5) = 15, so
  // the floor takes over for thick rings.
  return std::max(0.1 * borderWidth, cornerRadius - 0.3 * borderWidth);
}

platform::Rgba RingLightView::toneColor(double tone) {
  const double fraction = std::isnan(tone) ? 0.0 : std::clamp(tone, 0.0, 1.0);
  return {1.0, 1.0, 1.0 - fraction, 1.0};
}

platform::RingShape RingLightView::ringShape(const platform::Rect& bounds, double borderWidth, double tone,
                                             double cornerRadius) {
  // The inner rectangle is the bounds inset by the width on all four sides.
  const platform::Rect inner{bounds.x + borderWidth, bounds.y + borderWidth, bounds.width - 2 * borderWidth,
                             bounds.height - 2 * borderWidth};
  return platform::RingShape{bounds, cornerRadius, inner, innerCornerRadius(borderWidth, cornerRadius),
                             toneColor(tone)};
}

double RingLightView::targetOpacity(const platform::Point& pointer, const platform::Rect& screenFrame,
                                    double borderWidth) {
  const bool inside = pointer.x >= screenFrame.minX() && pointer.x <= screenFrame.maxX() &&
                      pointer.y >= screenFrame.minY() && pointer.y <= screenFrame.maxY();
  if (!inside) return 1.0;
  const double x = pointer.x - screenFrame.minX();
  const double y = pointer.y - screenFrame.minY();
  // y is measured up from the screen's bottom edge. Example: height 1080, width 80 puts the bands
  // at y <= 80 and y >= 1000.
  const bool inBand = y >= screenFrame.height - borderWidth || y <= borderWidth;
  return inBand && x >= 0 && x <= screenFrame.width ? 0.0 : 1.0;
}

}  // namespace orvane

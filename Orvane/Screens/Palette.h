#pragma once

#include "Platform/Geometry.h"

namespace orvane {

// The named colours of the screens, each made once from its hexadecimal text.
struct Palette {
  // First colour of the onboarding and what's-new gradients.
  static const platform::Rgba& onboardingGradientStart();
  // Second colour of those gradients; label colour of "Get Started" and "Go Bright!".
  static const platform::Rgba& onboardingGradientEnd();
  // The makers' names in the About pane.
  static const platform::Rgba& creditsBlue();

  // The platform's standard colours that the screens use (light appearance).
  static constexpr platform::Rgba systemYellow() { return {1.0, 204.0 / 255.0, 0.0, 1.0}; }
  static constexpr platform::Rgba systemOrange() { return {1.0, 149.0 / 255.0, 0.0, 1.0}; }
};

// The bright button background, back to front: opaque white, then a horizontal gradient
// from the middle of the leading edge (yellow at 0.7) to the middle of the trailing edge
// (orange at 0.9). Callers clip it with their label to a radius-25 rounded rectangle.
struct BrightButtonBackground {
  platform::Rgba base;
  platform::Rgba leadingStop;
  platform::Rgba trailingStop;
  static constexpr double kCornerRadius = 25;
};
BrightButtonBackground brightButtonBackground();

}  // namespace orvane

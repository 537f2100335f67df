#include "Orvane/Screens/Palette.h"

#include "Orvane/Screens/ColorFromHex.h"

namespace orvane {

// Function-local statics: each colour is parsed once, on first use, even when first asked
// for from two places.
const platform::Rgba& Palette::onboardingGradientStart() {
  static const platform::Rgba colour = colorFromHex("416390");
  return colour;
}

const platform::Rgba& Palette::onboardingGradientEnd() {
  static const platform::Rgba colour = colorFromHex("204574");
  return colour;
}

const platform::Rgba& Palette::creditsBlue() {
  static const platform::Rgba colour = colorFromHex("3F97F6");
  return colour;
}

BrightButtonBackground brightButtonBackground() {
  platform::Rgba yellow = Palette::systemYellow();
  yellow.alpha = 0.7;
  platform::Rgba orange = Palette::systemOrange();
  orange.alpha = 0.9;
  return {platform::Rgba::white(), yellow, orange};
}

}  // namespace orvane

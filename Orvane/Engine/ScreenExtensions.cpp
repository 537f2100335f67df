/*
 * Small screen queries shared by the engine: looking up a screen by its display number, a
 * name-based boost headroom, and pixel density and physical size read through the display
 * configuration.
 */
#include "Orvane/Engine/ScreenExtensions.h"

namespace orvane {

namespace {

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

constexpr double kMillimetresPerInch = 25.4;
constexpr platform::Size kFallbackPixelsPerInch{72, 72};

}  // namespace

std::optional<platform::DisplayId> displayID(const platform::Screen& screen) {
  return screen.displayId();
}

platform::ScreenRef screenForDisplayID(const platform::Screens& screens, platform::DisplayId id) {
  for (const auto& screen : screens.screens()) {
    if (screen->displayId() == id) return screen;
  }
  return nullptr;
}

// The first match wins, so the order matters: "Built-in Retina Display" gives 0.45, and an
// unrecognised external name gives 0.2.
double boostHeadroom(std::string_view name) {
  if (contains(name, "Pro Display XDR")) return 0.65;
  if (contains(name, "Studio Display XD")) return 0.55;
  if (contains(name, "Built-in") && contains(name, "Display")) return 0.45;
  return 0.2;
}

double boostHeadroom(const platform::Screen& screen) {
  return boostHeadroom(screen.localizedName());
}

// Must name the same three patterns as boostHeadroom; a name that matches none of them is not a
// known model.
bool isKnownModel(std::string_view name) {
  return contains(name, "Pro Display XDR") || contains(name, "Studio Display XD") ||
         (contains(name, "Built-in") && contains(name, "Display"));
}

platform::Size pixelsPerInch(const platform::Screen& screen, const platform::DisplayConfig& displays) {
  const auto points = screen.deviceSize();
  const auto id = screen.displayId();
  if (!points || !id) return kFallbackPixelsPerInch;
  const platform::Size mm = displays.physicalSize(*id);
  // A display that does not know its size reports 0 mm.
  if (!(mm.width > 0) || !(mm.height > 0)) return kFallbackPixelsPerInch;
  // Example: 1512 x 982 points on 302 x 196 mm gives about 127.2 x 127.3 per inch.
  return {points->width * kMillimetresPerInch / mm.width, points->height * kMillimetresPerInch / mm.height};
}

platform::Size physicalSize(const platform::Screen& screen, const platform::DisplayConfig& displays) {
  const auto id = screen.displayId();
  if (!id) return {0, 0};
  return displays.physicalSize(*id);
}

}  // namespace orvane

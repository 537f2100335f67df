#pragma once

#include <optional>
#include <string_view>

#include "Platform/Displays.h"

namespace orvane {

// Facts about a screen that the engine reads in many places.

// The screen's display number; none when the screen does not report one.
std::optional<platform::DisplayId> displayID(const platform::Screen& screen);

// The first connected screen with this display number; null when there is none.
platform::ScreenRef screenForDisplayID(const platform::Screens& screens, platform::DisplayId id);

// How far the display's model can be lifted beyond its normal white, chosen by name (first
// match wins): "Pro Display XDR" 0.65, "Studio Display XD" 0.55, "Built-in" with "Display"
// 0.45, anything else 0.2. The gamma factor is this plus 1.
double boostHeadroom(std::string_view localizedName);
double boostHeadroom(const platform::Screen& screen);

// A name that one of the first three headroom rules names.
bool isKnownModel(std::string_view localizedName);

// Units per inch per axis: the device size in points x 25.4 / the physical size in mm.
// (72, 72) when the device size or the display number is missing, or when the physical size
// is unknown (0 mm): never a division by zero.
platform::Size pixelsPerInch(const platform::Screen& screen, const platform::DisplayConfig& displays);

// Physical size in millimetres; (0, 0) when the screen has no display number.
platform::Size physicalSize(const platform::Screen& screen, const platform::DisplayConfig& displays);

}  // namespace orvane

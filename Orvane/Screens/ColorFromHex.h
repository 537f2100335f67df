#pragma once

#include <string_view>

#include "Platform/Geometry.h"

namespace orvane {

// A colour from a hexadecimal text: "RGB", "RRGGBB" or "AARRGGBB" (opacity first), with a
// leading "#" or surrounding spaces trimmed. Never fails: a text without hexadecimal digits
// reads as 0, and a text of any other length (in user-perceived characters) gives the
// nearly transparent (1, 1, 0, 1) / 255. sRGB, every component in 0...1.
platform::Rgba colorFromHex(std::string_view text);

}  // namespace orvane

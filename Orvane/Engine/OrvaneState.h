#pragma once

#include <string_view>

namespace orvane {

// The engine's state. Log lines print it by its case name.
enum class OrvaneState { off, stabilizing, initialising, on, eclipseMode };

// "off", "stabilizing", "initialising", "on", "eclipseMode".
std::string_view caseName(OrvaneState state);

}  // namespace orvane

#pragma once

#include <array>
#include <string_view>

namespace orvane {

// The engine's state. Log lines print it by its case name.
enum class OrvaneState { off, stabilizing, initialising, on, eclipseMode };

inline constexpr std::array<OrvaneState, 5> kAllOrvaneStates = {OrvaneState::off, OrvaneState::stabilizing,
                                                                OrvaneState::initialising, OrvaneState::on,
                                                                OrvaneState::eclipseMode};

// "off", "stabilizing", "initialising", "on", "eclipseMode".
std::string_view caseName(OrvaneState state);

}  // namespace orvane

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Orvane/Engine/OrvaneState.h"
#include "Platform/Platform.h"

namespace orvane {

// The state dumps of the technical log. The summaries return their text without timestamps;
// lines are joined with "\n" and there is no final newline. Facts the system does not give
// read as "unknown", "none" or empty.

// One line of the stored settings, as stored (an absent key reads false, 0 or empty; no
// defaults of the settings screens are applied).
std::string optionsSummary(const platform::Preferences& standard);

// The running applications (prohibited ones left out), sorted by name without regard to case.
std::string runningAppsSummary(const platform::Workspace& workspace);

// Desktops and full-screen Spaces per display, or "spaces unavailable".
std::string spacesSummary(platform::WindowServer& windowServer);

// On-screen windows of layer 0 that cover a whole screen (each side within 8 points).
std::string fullscreenWindowsSummary(platform::WindowServer& windowServer, const platform::Screens& screens);

// The facts of one display. `selected`: whether the enable took the screen into the boost;
// none leaves the flag out.
std::string displaySummary(const platform::Screen& screen, std::optional<bool> selected,
                           const platform::DisplayConfig& displays, platform::BrightnessControl& brightness);

// The kernel's "hw.model", or "unknown".
std::string hardwareModel(const platform::SystemInfo& system);

// Writes the running applications, the Spaces and the full-screen windows: three writes.
void logSystemState(const platform::Platform& platform);

// The full state dump: the state line, the options line, the system state, then one block
// per display (or "displays none"); each a write of its own. The engine calls it with its
// state and wish.
void logStateSnapshot(std::string_view reason, OrvaneState state, bool wantsEnabled,
                      const platform::Platform& platform);

}  // namespace orvane

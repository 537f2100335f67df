#pragma once

#include <cstdint>
#include <string_view>

// The preference keys of the shell's services, with their types and defaults where a
// preference-bound property reads them.
namespace orvane::shell_keys {

// Battery automations (Bool false, Int 10, Bool false).
inline constexpr std::string_view turnOffBelowBattery = "turnOffBelowBattery";
inline constexpr bool turnOffBelowBatteryDefault = false;
inline constexpr std::string_view turnOffBelowBatteryPercentage = "turnOffBelowBatteryPercentage";
inline constexpr std::int64_t turnOffBelowBatteryPercentageDefault = 10;
inline constexpr std::string_view turnOffOnLowPowerMode = "turnOffOnLowPowerMode";
inline constexpr bool turnOffOnLowPowerModeDefault = false;

// Text: the channel the copy came through, copied once from the bundle.
inline constexpr std::string_view appInstallSource = "appInstallSource";
// Bool: its presence alone means the first-install hit went out.
inline constexpr std::string_view newInstallSent = "newInstallSent";

// Bool, absent = false: the launch-at-login switch as last set before macOS 13.
inline constexpr std::string_view loginItemEnabled = "com.quillmoss.orvane.loginItemEnabled";

}  // namespace orvane::shell_keys

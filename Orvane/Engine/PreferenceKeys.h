#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "Orvane/Engine/LaunchType.h"
#include "Orvane/Engine/UseDisplayTypes.h"
#include "Platform/Preferences.h"

namespace orvane {

// One key of the standard preferences store: its stored name, the type it is stored as, and the
// default that a preference-bound property over it declares (what a read yields while the key is
// absent or holds a value of another type).
template <class T>
struct PreferenceKey {
  using Default = std::conditional_t<std::is_same_v<T, std::string>, std::string_view, T>;

  std::string_view name;
  Default defaultValue;

  // The preference-bound property: reads and writes the store at every use.
  platform::PreferenceProperty<T> in(platform::Preferences& store) const {
    return platform::PreferenceProperty<T>(store, std::string(name), T(defaultValue));
  }
};

// The keys that the engine, the shell and the screens share, each with its type and default.
// Code that reads or writes one of these keys names it from here.
namespace preference_keys {

// The settings window's General pane.
inline constexpr PreferenceKey<LaunchType> launchType{"launchType", LaunchType::no_launch_at_login};
inline constexpr PreferenceKey<UseDisplayTypes> useDisplayTypes{"useDisplayTypes",
                                                                UseDisplayTypes::all_displays};
// The trigger windows show the HDR video instead of the GPU layer.
inline constexpr PreferenceKey<bool> useWhiteFallback{"useWhiteFallback", false};
// Never show the brightness indicator.
inline constexpr PreferenceKey<bool> hideOrvaneIndicator{"hideOrvaneIndicator", false};
// Copy a brightness change on one boosted display to the others.
inline constexpr PreferenceKey<bool> syncBrightness{"syncBrightness", false};
inline constexpr PreferenceKey<bool> showDockIcon{"showDockIcon", true};

// The Automations pane.
inline constexpr PreferenceKey<bool> autoTurnOffEnabled{"autoTurnOffEnabled", false};
inline constexpr PreferenceKey<std::int64_t> autoTurnOffAfterMinutes{"autoTurnOffAfterMinutes", 20};
inline constexpr PreferenceKey<bool> turnOffBelowBattery{"turnOffBelowBattery", false};
inline constexpr PreferenceKey<std::int64_t> turnOffBelowBatteryPercentage{"turnOffBelowBatteryPercentage",
                                                                           10};
inline constexpr PreferenceKey<bool> turnOffOnLowPowerMode{"turnOffOnLowPowerMode", false};

// Written by the engine.
// Seconds since 1970 at which the last auto-off timer started.
inline constexpr PreferenceKey<double> orvaneEnabledAtTimestamp{"orvaneEnabledAtTimestamp", 0.0};
// How many displays the last enable took into the boost; the status menu reads it.
inline constexpr PreferenceKey<std::int64_t> numberOfScreensAvailable{"numberOfScreensAvailable", 0};
// Eclipse's overlays are shown; the status menu titles its item from it.
inline constexpr PreferenceKey<bool> eclipseEnabled{"eclipseEnabled", false};
// Eclipse was toggled at least once; until then the status menu shows a hint.
inline constexpr PreferenceKey<bool> hasEnabledEclipseOnce{"hasEnabledEclipseOnce", false};

// The shell's status menu and ring light. The ring light reads its keys directly: a thickness
// at or below 0 (or absent) draws 80 points, a negative (or absent) tone is 0; "ringLightEnabled"
// is false again at every launch.
inline constexpr PreferenceKey<bool> ringLightEnabled{"ringLightEnabled", false};
inline constexpr PreferenceKey<double> ringLightThickness{"ringLightThickness", 80.0};
inline constexpr PreferenceKey<double> ringLightTone{"ringLightTone", 0.0};
// Nothing in the application writes it; when true the status menu shows two more separators.
inline constexpr PreferenceKey<bool> showExperimentsInMenuBar{"experiment-showExperimentsInMenuBar", false};

// The onboarding windows. Both "seen" flags are stored by every way out of either window and
// read by the shell at launch (the Debug menu's reset writes false to the first); "inOnboarding"
// is stored each time the first window is shown and read by nothing.
inline constexpr PreferenceKey<bool> seenOnboarding{"seenOnboarding", false};
inline constexpr PreferenceKey<bool> seenV2Onboarding{"seenV2Onboarding", false};
inline constexpr PreferenceKey<bool> inOnboarding{"inOnboarding", false};
// The older form of "showDockIcon": migrated to its negation at launch, then removed.
inline constexpr PreferenceKey<bool> dockIconHidden{"dockIconHidden", false};

// Written at start-up from the bundle: the channel this copy was installed from.
inline constexpr PreferenceKey<std::string> appInstallSource{"appInstallSource", ""};
// The first-install hit went out: any stored value counts, even false.
inline constexpr PreferenceKey<bool> newInstallSent{"newInstallSent", false};

// Launch at login before macOS 13: the last value the system accepted (later systems keep the
// registration themselves).
inline constexpr PreferenceKey<bool> loginItemEnabled{"com.quillmoss.orvane.loginItemEnabled", false};

}  // namespace preference_keys

}  // namespace orvane

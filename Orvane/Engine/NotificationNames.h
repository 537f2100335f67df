#pragma once

#include <string_view>

#include "Platform/Workspace.h"

// Every notification name the application posts or observes. Each constant is the name's
// own text.
namespace orvane::notification_names {

// Default (in-process) centre.
inline constexpr std::string_view clickedToggleInMenuBar = "clickedToggleInMenuBar";
inline constexpr std::string_view clickedEclipseInMenuBar = "clickedEclipseInMenuBar";
inline constexpr std::string_view restartOrvane = "restartOrvane";
inline constexpr std::string_view stopOrvane = "stopOrvane";
inline constexpr std::string_view systemBrightnessChanged = "systemBrightnessChanged";
inline constexpr std::string_view applicationDidChangeScreenParameters =
    "applicationDidChangeScreenParameters";
inline constexpr std::string_view orvaneStatusUpdated = "orvaneStatusUpdated";
inline constexpr std::string_view regularBrightnessUpdated = "regularBrightnessUpdated";
inline constexpr std::string_view batteryStatusChanged = "batteryStatusChanged";

// Distributed centre, posted by the operating system.
inline constexpr std::string_view screenIsLocked = "com.apple.screenIsLocked";
inline constexpr std::string_view screenIsUnlocked = "com.apple.screenIsUnlocked";

// Workspace centre, posted by the operating system with the shared workspace as sender.
inline constexpr std::string_view accessibilityDisplayOptionsDidChange =
    platform::kAccessibilityDisplayOptionsDidChangeNotification;

// User-info keys.
inline constexpr std::string_view directionKey = "direction";    // systemBrightnessChanged: +1 / -1
inline constexpr std::string_view brightnessKey = "brightness";  // regularBrightnessUpdated: Float 0...1

// The object of the menus' and shortcuts' requests.
inline constexpr std::string_view requestObject = "Object";

}  // namespace orvane::notification_names

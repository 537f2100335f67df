#pragma once

#include <string_view>

// Every notification name the application posts or observes on its in-process centre. Each
// constant is the name's own text. The system's own events (screen lock, accessibility display
// options, screen parameters) arrive as typed observations on the platform's services.
namespace orvane::notification_names {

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

// User-info keys.
inline constexpr std::string_view directionKey = "direction";    // systemBrightnessChanged: +1 / -1
inline constexpr std::string_view brightnessKey = "brightness";  // regularBrightnessUpdated: Float 0...1

// The object of the menus' and shortcuts' requests.
inline constexpr std::string_view requestObject = "Object";

}  // namespace orvane::notification_names

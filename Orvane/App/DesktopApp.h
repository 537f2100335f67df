#pragma once

#include <filesystem>
#include <functional>

#include "Orvane/App/ApplicationSettings.h"
#include "Platform/Desktop/Linux/SingleInstanceMessage.h"

namespace orvane {

struct DesktopLaunch {
  bool simulatedDisplays = false;
  // Started by the session at login (the autostart entry's argument).
  bool launchedAtLogin = false;
  // What this start asks of a copy that runs already (the application entry's actions), or of
  // itself once launched when none does.
  platform::desktop::InstanceRequest request = platform::desktop::InstanceRequest::start;
  // The program's resources (Info.json, images, the screens' QML), checked by the caller.
  std::filesystem::path resources;
};

// Orvane on the user's X11 desktop: the whole application over the desktop platform (its status
// item is the tray icon); until the program ends by its menu, a signal or the end of the
// session, each of them through the application's termination. When a copy runs already, it is
// told the launch's request and this start ends at once, without connecting to the display and
// without reading the settings (`readSettings`, which may say what it found). Returns the exit
// status.
int runDesktop(int argc, char** argv, const DesktopLaunch& launch,
               const std::function<ApplicationSettings()>& readSettings);

}  // namespace orvane

#pragma once

#include "Orvane/App/ApplicationSettings.h"

namespace orvane {

struct DesktopLaunch {
  bool simulatedDisplays = false;
};

// Orvane on the user's X11 desktop: the whole application over the desktop platform (its status
// item is the tray icon); until the program ends by its menu, a signal or the end of the
// session, each of them through the application's termination. Returns the exit status.
int runDesktop(int argc, char** argv, const DesktopLaunch& launch, ApplicationSettings settings);

}  // namespace orvane

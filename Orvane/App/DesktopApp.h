#pragma once

namespace orvane {

struct DesktopLaunch {
  bool simulatedDisplays = false;
};

// Orvane on the user's X11 desktop: the desktop platform, the engine, the tray icon; until the
// program ends by its menu, a signal or the end of the session. Returns the exit status.
int runDesktop(int argc, char** argv, const DesktopLaunch& launch);

}  // namespace orvane

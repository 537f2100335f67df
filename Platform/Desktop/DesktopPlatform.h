#pragma once

#include <filesystem>
#include <memory>

#include "Platform/Platform.h"

namespace orvane::platform::desktop {

class DesktopAlerts;
class DesktopScreens;
class DesktopWindows;
class QtMainLoop;
class SimulatedDisplays;
class XConnection;

struct DesktopOptions {
  // One simulated XDR display per real screen; real ramps and the backlight stay untouched.
  bool simulatedDisplays = false;
  // The program's resources (Info.json, images, QML).
  std::filesystem::path resources{};
  // The preference files' folder; empty: $XDG_CONFIG_HOME/orvane.
  std::filesystem::path preferencesFolder{};
};

// Every platform service on the real desktop (Qt 6 and X11), owned in one place and handed out
// as a platform::Platform, as the simulated Mac does for tests. Needs a QApplication on an X11
// display. Destroying it puts back every gamma ramp Orvane wrote.
class DesktopPlatform {
 public:
  explicit DesktopPlatform(DesktopOptions options);
  ~DesktopPlatform();
  DesktopPlatform(const DesktopPlatform&) = delete;
  DesktopPlatform& operator=(const DesktopPlatform&) = delete;

  Platform platform();

  QtMainLoop& loop();
  DesktopScreens& realScreens();
  DesktopWindows& windows();
  DesktopAlerts& alerts();
  XConnection& x();
  // Null without --simulated-displays.
  SimulatedDisplays* simulatedDisplays();
  bool usesSimulatedDisplays() const;

 private:
  struct Services;
  std::unique_ptr<Services> s_;
};

}  // namespace orvane::platform::desktop

#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "Platform/Desktop/Ui/QmlScreenHost.h"
#include "Platform/Platform.h"

namespace orvane::platform::desktop {

class DesktopAlerts;
class DesktopApplication;
class DesktopInput;
class DesktopScreens;
class DesktopWindows;
class QtMainLoop;
class XDisplayHandle;

// Displays that stand in for the real ones (the composition root's simulated displays): the
// platform hands them out instead of its screens, RandR gamma and backlight, and then never
// touches a real ramp or backlight. The fallback video is then a stand-in they answer
// (SimulatedFallbackVideo).
struct DisplayStandIn {
  std::shared_ptr<void> owner;
  Screens& screens;
  DisplayConfig& displays;
  BrightnessControl& brightness;
  // Told the window system once it exists, and nullptr before it goes.
  std::function<void(DesktopWindows*)> attachWindows;
};
using DisplayStandInFactory = std::function<DisplayStandIn(MainLoop& main, Clock& clock, DesktopScreens& real)>;

struct DesktopOptions {
  // Empty: the real displays.
  DisplayStandInFactory standInDisplays{};
  // The program's resources (Info.json, images, QML).
  std::filesystem::path resources{};
  // The preference files' folder; empty: $XDG_CONFIG_HOME/orvane.
  std::filesystem::path preferencesFolder{};
  // The screens' Qt Quick side; empty: the plugin installed with the program.
  QmlScreenHost::QuickLoader quickScreens{};
  // The program was started by the session at login (the autostart entry's argument).
  bool launchedAtLogin = false;
  // Where the preference files' own lines go (another program holding a suite's lock, writes
  // dropped); empty: nowhere.
  std::function<void(std::string_view line, bool isError)> preferencesReport{};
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

  // At the program's end (it begins the process's exit deadline, if nothing did): preference
  // writes still waiting for another program's lock wait until that deadline, then are dropped
  // and reported. From any thread; again for what was written since.
  void finishPreferenceWrites();

  QtMainLoop& loop();
  DesktopScreens& realScreens();
  DesktopWindows& windows();
  // Shows the screens' QML (the program's resources' "qml" folder).
  QmlScreenHost& screenHost();
  DesktopAlerts& alerts();
  DesktopApplication& application();
  DesktopInput& input();
  XDisplayHandle& x();
  bool usesStandInDisplays() const;

 private:
  struct Services;
  std::unique_ptr<Services> s_;
};

}  // namespace orvane::platform::desktop

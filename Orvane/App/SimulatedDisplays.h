#pragma once

#include <memory>

#include "Platform/Desktop/DesktopPlatform.h"
#include "Platform/Desktop/Ui/DesktopWindows.h"
#include "Platform/Observation.h"
#include "Platform/Sim/SimDisplays.h"
#include "Platform/Sim/SimTrace.h"

namespace orvane {

// `orvane --simulated-displays`: every window, menu and alert stays real while the displays are
// simulated, so the boost can be seen on a machine without XDR panels. One simulated XDR display
// per real screen, with that screen's id, frame and name (the first one built in); it follows
// the real arrangement. The real trigger windows drive its EDR: the value rises while one is
// shown on that screen. Brightness and gamma tables are the simulated ones: no real ramp or
// backlight is ever touched.
class SimulatedDisplays {
 public:
  SimulatedDisplays(platform::MainLoop& main, platform::Clock& clock, platform::desktop::DesktopScreens& real);
  ~SimulatedDisplays();

  // The desktop platform's stand-in for its real displays.
  static platform::desktop::DisplayStandInFactory factory();
  SimulatedDisplays(const SimulatedDisplays&) = delete;
  SimulatedDisplays& operator=(const SimulatedDisplays&) = delete;

  // Screens, display services and brightness, all simulated.
  sim::SimDisplays& displays() { return displays_; }
  // The window system whose trigger windows raise the EDR (nullptr detaches). It may end
  // before this object: its windows then raise nothing.
  void attach(platform::desktop::DesktopWindows* windows);

 private:
  void mirror();

  platform::desktop::DesktopScreens& real_;
  sim::SimTrace trace_;
  sim::SimDisplays displays_;
  platform::desktop::DesktopWindows* liveWindows() const;

  std::weak_ptr<platform::desktop::DesktopWindowsHub> windows_;
  platform::Observation realChanges_;
};

}  // namespace orvane

#pragma once

#include <memory>
#include <string>

#include "Orvane/App/ApplicationSettings.h"
#include "Orvane/Engine/HdrGate.h"
#include "Orvane/Shell/LaunchAtLoginManager.h"
#include "Platform/Platform.h"

namespace orvane {

class Analytics;
class AppDelegate;
class CustomNSApplication;
class OrvaneMain;
class OrvaneMetalView;
class ApplicationScreenViews;
class PlatformActivation;
class ScreenModels;
class ScreenViewHost;
class LaunchAtLoginSwitch;

// The whole application over one platform: what the process entry builds. The principal
// application object first (it watches the system-defined events), then the delegate, whose
// construction is the start-up sequence and makes the engine at its place in it; then launching.
// The engine hears the launch-at-login switch and reports usage events to the analytics client,
// which start-up configures only when its settings exist.
class OrvaneApplication {
 public:
  struct Options {
    // Receives every usage event instead of the analytics client (the simulation prints them);
    // null: the analytics client as the settings configure it.
    Analytics* analytics = nullptr;
    // Shows the screens, each bound to its model; null: placeholders of the screens' sizes.
    ScreenViewHost* screenHost = nullptr;
    // How long the engine waits for a display's extended range before it gives up with an alert.
    platform::Ticks hdrGateDeadline = HdrGate::kDeadline;
  };

  OrvaneApplication(const platform::Platform& platform, ApplicationSettings settings, Options options);
  ~OrvaneApplication();
  OrvaneApplication(const OrvaneApplication&) = delete;
  OrvaneApplication& operator=(const OrvaneApplication&) = delete;

  // The application finishes launching with the delegate (will, then did).
  void launch();

  AppDelegate& delegate() { return *delegate_; }
  const std::shared_ptr<OrvaneMain>& engine() const { return engine_; }
  LaunchAtLoginManager& launchAtLogin() { return launchAtLogin_; }

 private:
  platform::Platform platform_;
  ApplicationSettings settings_;
  Options options_;
  LaunchAtLoginManager launchAtLogin_;
  std::unique_ptr<OrvaneMetalView> metal_;
  std::unique_ptr<CustomNSApplication> principal_;
  // The screens' models and views; they outlive the delegate, which keeps the views.
  std::unique_ptr<LaunchAtLoginSwitch> loginSwitch_;
  std::unique_ptr<PlatformActivation> activation_;
  std::unique_ptr<ScreenModels> screenModels_;
  std::unique_ptr<ApplicationScreenViews> screenViews_;
  std::shared_ptr<OrvaneMain> engine_;
  std::unique_ptr<AppDelegate> delegate_;
  bool configuredTallymere_ = false;
};

}  // namespace orvane

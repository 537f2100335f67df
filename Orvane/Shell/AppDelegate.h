#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Orvane/Engine/LaunchType.h"
#include "Orvane/Shell/FittedModalWindow.h"
#include "Orvane/Shell/ModalWindowPresenter.h"
#include "Orvane/Shell/ScreenViewFactory.h"
#include "Orvane/Shell/SettingsWindowController.h"
#include "Orvane/Shell/ShellSeams.h"
#include "Orvane/Shell/StatusItemController.h"
#include "Platform/Lifetime.h"
#include "Platform/Observation.h"
#include "Platform/Platform.h"
#include "Platform/Preferences.h"

namespace orvane {

class Analytics;
class Battery;
class BatteryAutomations;
class BrightnessHotKeys;
class ControlMailbox;
class OrvaneMain;
class RingLight;
class ShortcutRegistrar;
class UnsupportedAppsChecker;

// The application's delegate: the hub of the shell and the life of the process. Its construction
// is the start-up sequence that brings up every service; launching decides whether to switch
// the boost on; termination stops it. It owns the shell's long-lived services (the battery
// monitor and its automations, the unsupported-apps checker, the status item with its menus, the
// global shortcuts, the brightness hot keys, the control mailbox's poll, the ring light, the
// modal windows and the settings window) and turns platform events into the application's
// notification names; it talks to the engine almost only through those names. Main loop only.
// Its methods are spread over files named by concern (AppDelegateLaunch.cpp,
// AppDelegateShortcuts.cpp, AppDelegateWindows.cpp); the status item, the ring light and the
// battery automations are classes of their own beside it.
class AppDelegate final : public platform::ApplicationDelegate {
 public:
  // Makes the engine when start-up reaches it.
  using OrvaneMainFactory = std::function<std::shared_ptr<OrvaneMain>()>;

  // The start-up sequence, in this order: the battery monitor, the launch type and the battery
  // automations' settings, the engine (made here by the factory) and the unsupported-apps checker
  // (which starts watching at once); "process start" in the technical log; the crash reporter;
  // the analytics client, and "Load" when there is one; the line on standard output; the updater;
  // the install source; "ringLightEnabled" reset; the first-install hit once; the first
  // onboarding after 1.5 s or the what's-new window after 1.0 s; the Dock icon (migrated, then
  // shown after 1.0 s or hidden at once); the mailbox's 1.0 s poll; the two global shortcuts'
  // key-up handlers; the battery rules when the Mac has a battery. Screen-parameter changes are
  // relayed from here on.
  AppDelegate(const platform::Platform& platform, OrvaneMainFactory makeOrvaneMain, ShellSeams seams = {});
  // Around an engine made already.
  AppDelegate(const platform::Platform& platform, std::shared_ptr<OrvaneMain> orvaneMain, ShellSeams seams = {});
  ~AppDelegate() override;
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  // ---- Start-up and termination (AppDelegateLaunch.cpp) ----
  // Offers to move the application into an Applications folder, unless it runs from a build
  // folder (a bundle path containing "Xcode").
  void applicationWillFinishLaunching() override;
  // The launch decision (logged), the state snapshot, the status item, the observers and hot
  // keys, and the enable for a manual launch or a login launch with "Launch and Enable".
  void applicationDidFinishLaunching() override;
  // Logs "app terminating" and posts "stopOrvane" (the engine, when it listens, suspends and
  // restores the colour settings before answering), then terminates now.
  platform::TerminateReply applicationShouldTerminate() override;
  bool applicationSupportsSecureRestorableState() const { return true; }
  // The one relay of the platform's screen change: posts "applicationDidChangeScreenParameters",
  // then asks the engine to follow the brightness.
  void applicationDidChangeScreenParameters();
  // The launch decision's text and whether it enables: a manual launch enables; a launch at
  // login (what the system says when it can tell, else less than 200 s since boot, evaluated
  // afresh at every use) does as the launch type says.
  struct LaunchDecision {
    std::string text;
    bool enable = false;
  };
  LaunchDecision launchDecision() const;

  // ---- The status item and its menus (StatusItemController) ----
  StatusItemController& statusItem() { return *statusItem_; }
  // The status item, when launching finishes.
  void createMenuBarItem() { statusItem_->createMenuBarItem(); }
  // The icon's and the open menu's observers, then the two brightness hot keys.
  void addObservers();
  // The menus' actions that other parts of the program take too.
  void toggleOrvane() { statusItem_->toggleOrvane(); }
  platform::MenuRef applicationDockMenu() { return statusItem_->applicationDockMenu(); }
  void openOrvaneMenuFromDock() { statusItem_->openOrvaneMenuFromDock(); }
  void checkForUpdates();
  // Asks the application to terminate (which asks applicationShouldTerminate).
  void quitOrvane();

  // ---- Modal windows and the settings window (AppDelegateWindows.cpp) ----
  // Each closes the kind's open window first, then presents a new one with a new screen.
  void showSupport();
  void showOnboarding();
  void showV2Onboarding();
  // The settings window, made on first use and kept.
  void showPreferences();
  const std::shared_ptr<FittedModalWindow>& windowRef_Support() const { return windowRef_Support_; }
  const std::shared_ptr<FittedModalWindow>& windowRef_Onboarding() const { return windowRef_Onboarding_; }
  const std::shared_ptr<FittedModalWindow>& windowRef_V2Onboarding() const { return windowRef_V2Onboarding_; }
  SettingsWindowController* preferencesWindowController() const { return preferencesWindowController_.get(); }

  // ---- The other services ----
  ShortcutRegistrar& shortcutRegistrar() { return *shortcutRegistrar_; }
  BrightnessHotKeys& brightnessHotKeys() { return *brightnessHotKeys_; }
  RingLight& ringLight() { return *ringLight_; }
  BatteryAutomations& batteryAutomations() { return *batteryAutomations_; }

 private:
  void systemLog(std::string_view line) const;
  // Wraps a menu or timer action so that it does nothing once the delegate is gone.
  std::function<void()> guarded(void (AppDelegate::*method)());
  platform::Preferences& standardDefaults() const { return platform_.preferences.standard(); }
  void track(std::string_view event) const;

  // Start-up steps (AppDelegateLaunch.cpp).
  void syncInstallSource();
  void migrateDockIconDefaults();
  void checkFirstOnboarding();
  void checkSecondOnboarding();
  // The Dock icon and application menu (activation policy regular), remembered as shown; or
  // none (accessory), remembered as hidden.
  void showDockIcon();
  void hideDockIcon();
  // Seconds since the system booted; 0 when the boot time cannot be read.
  double secondsSinceBoot() const;
  bool launchedAtLogin() const;
  // Runs the delegate's method on the main loop after the delay, unless the delegate is gone.
  void after(platform::Ticks delay, void (AppDelegate::*method)());
  // One kind of modal window: closes the open one, presents a new one.
  std::shared_ptr<FittedModalWindow> present(const ModalWindowKind& kind);

  // Brightness keys, shortcuts and the mailbox (AppDelegateShortcuts.cpp): the two global
  // shortcuts fire on key-up, and an open status menu follows a shortcut that changes.
  void registerShortcutHandlers();

  // The fields, in the order start-up sets them.
  ShellSeams seams_;
  platform::Platform platform_;
  platform::Lifetime lifetime_;
  std::unique_ptr<Battery> battery_;
  platform::PreferenceProperty<LaunchType> launchType_;
  std::unique_ptr<BatteryAutomations> batteryAutomations_;
  platform::Updater* updaterController_ = nullptr;
  std::shared_ptr<FittedModalWindow> windowRef_Support_;
  std::shared_ptr<FittedModalWindow> windowRef_Onboarding_;
  std::shared_ptr<FittedModalWindow> windowRef_V2Onboarding_;
  std::shared_ptr<OrvaneMain> orvaneMain_;
  std::unique_ptr<UnsupportedAppsChecker> unsupportedAppsChecker_;
  std::unique_ptr<SettingsWindowController> preferencesWindowController_;
  // Where usage events go; null while the analytics client is not configured.
  Analytics* analytics_ = nullptr;
  PlaceholderScreenViews placeholderViews_;
  ModalWindowPresenter presenter_;
  platform::Observation screenParameters_;

  std::unique_ptr<ShortcutRegistrar> shortcutRegistrar_;
  platform::Observation shortcutChanges_;
  std::unique_ptr<ControlMailbox> controlMailbox_;
  std::unique_ptr<BrightnessHotKeys> brightnessHotKeys_;

  std::unique_ptr<RingLight> ringLight_;
  std::unique_ptr<StatusItemController> statusItem_;
};

}  // namespace orvane

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Orvane/Engine/LaunchType.h"
#include "Orvane/Screens/OrvaneModifier.h"
#include "Orvane/Shell/FittedModalWindow.h"
#include "Orvane/Shell/ModalWindowPresenter.h"
#include "Orvane/Shell/RingLightView.h"
#include "Orvane/Shell/ScreenViewFactory.h"
#include "Orvane/Shell/SettingsWindowController.h"
#include "Orvane/Shell/ShellSeams.h"
#include "Orvane/Shell/StatusMenu.h"
#include "Platform/Lifetime.h"
#include "Platform/Observation.h"
#include "Platform/Platform.h"
#include "Platform/Preferences.h"

namespace orvane {

class Analytics;
class Battery;
class BrightnessHotKeys;
class ControlMailbox;
class OrvaneMain;
class RingLightLayerView;
class RingLightNSView;
class ShortcutRegistrar;
class UnsupportedAppsChecker;

// The application's delegate: the hub of the shell and the life of the process. Its construction
// is the start-up sequence that brings up every service; launching decides whether to switch
// the boost on; termination stops it. It owns the shell's long-lived services (the battery
// monitor, the unsupported-apps checker, the status item with its menus, the global shortcuts,
// the brightness hot keys, the control mailbox's poll, the ring light, the modal windows and the
// settings window) and turns platform events into the application's notification names; it
// talks to the engine almost only through those names. Main loop only. Its methods are spread
// over files named by concern (AppDelegateLaunch.cpp, AppDelegateBattery.cpp,
// AppDelegateMenus.cpp, AppDelegateShortcuts.cpp, AppDelegateRingLight.cpp,
// AppDelegateWindows.cpp).
class AppDelegate final : public platform::ApplicationDelegate {
 public:
  // One ring-light window: its content view (hosting the ring's view, with the "Orvane" look)
  // and the values it shows.
  struct RingLightWindow {
    platform::WindowRef window;
    platform::ViewRef hostingView;
    RingLightView rootView;
    std::shared_ptr<RingLightLayerView> layerView;
  };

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

  // ---- Battery automations (AppDelegateBattery.cpp) ----
  // Subscribes the two rules to the delegate's monitor; each runs at once with the current
  // value and then at every value the monitor publishes. Called once, when a monitor reports a
  // battery.
  void subscribeToBattery();
  // The battery rule: with "turnOffBelowBattery" on, a charge at or below the threshold stops
  // the boost, whatever the charge state.
  void batteryPercentageChanged(std::int64_t percentage);
  // The Low Power Mode rule: with "turnOffOnLowPowerMode" on, entering Low Power Mode stops the
  // boost; leaving it does nothing.
  void lowPowerModeChanged(bool isLowPowerModeEnabled);

  Battery& battery() { return *battery_; }
  UnsupportedAppsChecker& unsupportedAppsChecker() { return *unsupportedAppsChecker_; }

  // ---- Status item and menus (AppDelegateMenus.cpp) ----
  // The status item, created when launching finishes: left and right mouse-up send
  // statusBarButtonClicked; the uncoloured icon.
  void createMenuBarItem();
  // Left click: a fresh menu is attached, built, opened (until it closes) and detached again.
  // Right click: the boost toggles and no menu opens. No current event: nothing.
  void statusBarButtonClicked();
  // Chooses and sets the icon, then rebuilds the attached menu.
  void updateStatusBarIcon(bool coloured);
  // Empties the menu and builds the status menu into it; no menu: nothing.
  void updateMenu(platform::Menu* withThisMenu);
  // updateMenu with the status item's current menu (attached only while it is open).
  void rebuildAttachedMenu();
  bool isLightMenuBar() const;
  // What the menus read, now.
  StatusMenu statusMenu();
  platform::MenuRef applicationDockMenu();
  void openOrvaneMenuFromDock();
  // The observers of "orvaneStatusUpdated" and "regularBrightnessUpdated", then the two
  // brightness hot keys.
  void addObservers();
  void orvaneStatusUpdated();
  void regularBrightnessUpdated(const platform::Notification& notification);

  // Menu actions.
  void toggleOrvane();
  void toggleEclipse();
  void restartOrvane();
  void resetOnboarding();
  void checkForUpdates();
  // Asks the application to terminate (which asks applicationShouldTerminate).
  void quitOrvane();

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
  // The Dock icon and application menu (activation policy regular), remembered as shown; or
  // none (accessory), remembered as hidden.
  void showDockIcon();
  void hideDockIcon();
  // Seconds since the system booted; 0 when the boot time cannot be read.
  double secondsSinceBoot() const;
  // A launch at login: what the system says when it can tell, else less than 200 s since boot.
  // Evaluated afresh at every use.
  bool launchedAtLogin() const;
  // The launch decision's text and whether it enables.
  struct LaunchDecision {
    std::string text;
    bool enable = false;
  };
  LaunchDecision launchDecision() const;
  LaunchType launchType() const { return launchType_.get(); }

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
  ModalWindowPresenter& presenter() { return presenter_; }

  // ---- Brightness keys, shortcuts and the mailbox (AppDelegateShortcuts.cpp) ----
  void registerShortcutHandlers();
  // The Part's 1.0 s poll of the control mailbox.
  void pollShortcutSuite();
  ShortcutRegistrar& shortcutRegistrar() { return *shortcutRegistrar_; }
  BrightnessHotKeys& brightnessHotKeys() { return *brightnessHotKeys_; }
  ControlMailbox& controlMailbox() { return *controlMailbox_; }

  // ---- Ring light (AppDelegateRingLight.cpp) ----
  // Appends a separator and the "Ring Light" item with its submenu.
  void addRingLightMenu(std::vector<platform::MenuItem>& items);
  void toggleRingLight();
  void ringLightThicknessChanged(double value);
  void ringLightToneChanged(double value);
  // One overlay window per screen present now.
  void showRingLight();
  void hideRingLight();
  void updateRingLight();
  // The first ring-light view in the view's tree, depth-first; null when there is none.
  std::shared_ptr<RingLightNSView> findRingLightView(platform::View& view) const;
  // Takes every extended-range layer out of the view's tree.
  void removeMetalLayers(platform::View& view);
  const std::optional<std::vector<RingLightWindow>>& ringLightWindows() const { return ringLightWindows_; }

  // ---- Fields ----
  const platform::StatusItemRef& menuBarItem() const { return menuBarItem_; }
  float regularBrightness() const { return regularBrightness_; }
  OrvaneMain& orvaneMain() { return *orvaneMain_; }
  const platform::Platform& platform() const { return platform_; }

 private:
  StatusMenuActions menuActions();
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
  // Runs the delegate's method on the main loop after the delay, unless the delegate is gone.
  void after(platform::Ticks delay, void (AppDelegate::*method)());
  // One kind of modal window: closes the open one, presents a new one.
  std::shared_ptr<FittedModalWindow> present(const ModalWindowKind& kind);

  // The fields, in the order start-up sets them.
  ShellSeams seams_;
  platform::Platform platform_;
  platform::Lifetime lifetime_;
  platform::StatusItemRef menuBarItem_;
  std::unique_ptr<Battery> battery_;
  // The battery subscriptions, kept for the life of the delegate.
  std::vector<platform::Observation> cancellables_;
  // The engine's state and brightness on the notification centre.
  std::vector<platform::Observation> observations_;
  float regularBrightness_ = 0;
  platform::PreferenceProperty<LaunchType> launchType_;
  platform::PreferenceProperty<bool> turnOffBelowBatteryDefaults_;
  platform::PreferenceProperty<std::int64_t> turnOffBelowBatteryPercentageDefaults_;
  platform::PreferenceProperty<bool> turnOffOnLowPowerModeDefaults_;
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

  OrvaneModifier orvaneModifier_;
  std::optional<std::vector<RingLightWindow>> ringLightWindows_;
  std::vector<std::weak_ptr<RingLightNSView>> ringLightViews_;
};

}  // namespace orvane

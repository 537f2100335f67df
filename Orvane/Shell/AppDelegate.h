#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Orvane/Screens/OrvaneModifier.h"
#include "Orvane/Shell/RingLightView.h"
#include "Orvane/Shell/ShellSeams.h"
#include "Orvane/Shell/StatusMenu.h"
#include "Platform/Observation.h"
#include "Platform/Platform.h"
#include "Platform/Preferences.h"

namespace orvane {

class Battery;
class BrightnessHotKeys;
class ControlMailbox;
class OrvaneMain;
class RingLightLayerView;
class RingLightNSView;
class ShortcutRegistrar;
class UnsupportedAppsChecker;

// The application's delegate: the hub of the shell. It owns the shell's long-lived services (the
// battery monitor, the unsupported-apps checker, the status item with its menus, the global
// shortcuts, the brightness hot keys, the control mailbox's poll, the ring light) and turns
// platform events into the application's notification names; it talks to the engine almost
// only through those names. Main loop only. Its methods are spread over files named by concern
// (AppDelegateBattery.cpp, AppDelegateMenus.cpp, AppDelegateShortcuts.cpp,
// AppDelegateRingLight.cpp…).
class AppDelegate {
 public:
  // One ring-light window: its content view (hosting the ring's view, with the "Orvane" look)
  // and the values it shows.
  struct RingLightWindow {
    platform::WindowRef window;
    platform::ViewRef hostingView;
    RingLightView rootView;
    std::shared_ptr<RingLightLayerView> layerView;
  };

  // Builds the battery monitor, the automations' settings and the unsupported-apps checker
  // (which starts watching at once), in that order, around the given engine; then resets
  // "ringLightEnabled", starts the mailbox's 1.0 s poll and registers the two global shortcuts'
  // key-up handlers.
  AppDelegate(const platform::Platform& platform, std::shared_ptr<OrvaneMain> orvaneMain, ShellSeams seams = {});
  ~AppDelegate();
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
  // These arrive with the shell's windows and life; for now they record that they ran.
  void showOnboarding();
  void showV2Onboarding();
  void showSupport();
  void showPreferences();
  void checkForUpdates();
  void quitOrvane();
  const std::vector<std::string>& laterActionsRun() const { return laterActionsRun_; }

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
  void laterAction(std::string_view action);
  // Wraps a menu or timer action so that it does nothing once the delegate is gone.
  std::function<void()> guarded(void (AppDelegate::*method)());
  platform::Preferences& standardDefaults() const { return platform_.preferences.standard(); }


  platform::Platform platform_;
  std::unique_ptr<Battery> battery_;
  // The battery subscriptions, kept for the life of the delegate.
  std::vector<platform::Observation> cancellables_;
  platform::PreferenceProperty<bool> turnOffBelowBatteryDefaults_;
  platform::PreferenceProperty<std::int64_t> turnOffBelowBatteryPercentageDefaults_;
  platform::PreferenceProperty<bool> turnOffOnLowPowerModeDefaults_;
  std::shared_ptr<OrvaneMain> orvaneMain_;
  std::unique_ptr<UnsupportedAppsChecker> unsupportedAppsChecker_;
  ShellSeams seams_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  platform::StatusItemRef menuBarItem_;
  float regularBrightness_ = 0;
  std::vector<std::string> laterActionsRun_;

  std::unique_ptr<ShortcutRegistrar> shortcutRegistrar_;
  platform::Observation shortcutChanges_;
  std::unique_ptr<ControlMailbox> controlMailbox_;
  std::unique_ptr<BrightnessHotKeys> brightnessHotKeys_;

  OrvaneModifier orvaneModifier_;
  std::optional<std::vector<RingLightWindow>> ringLightWindows_;
  std::vector<std::weak_ptr<RingLightNSView>> ringLightViews_;
};

}  // namespace orvane

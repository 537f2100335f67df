#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "Orvane/Shell/StatusMenu.h"
#include "Platform/Lifetime.h"
#include "Platform/Menu.h"
#include "Platform/Notifications.h"
#include "Platform/Observation.h"
#include "Platform/Platform.h"
#include "Platform/StatusBar.h"

namespace orvane {

class OrvaneMain;
class ShortcutRegistrar;
class UnsupportedAppsChecker;

// The status item and its menus: the icon (whether the boost is on, how bright the displays
// are), the clicks (left opens the status menu, built afresh from the current state; right
// toggles the boost), the Dock menu, the menus' own actions and the observers that keep the icon
// and an open menu up to date. Main loop only.
class StatusItemController {
 public:
  // What the menus do that lies beyond the status item: the windows, the updater, quitting and
  // the ring light's section. Each may be empty.
  struct ShellActions {
    std::function<void()> showOnboarding{};
    std::function<void()> showSupport{};
    std::function<void()> showPreferences{};
    std::function<void()> checkForUpdates{};
    std::function<void()> quitOrvane{};
    std::function<void(std::vector<platform::MenuItem>&)> addRingLightMenu{};
  };

  StatusItemController(const platform::Platform& platform, OrvaneMain& orvaneMain,
                       UnsupportedAppsChecker& unsupportedAppsChecker, ShortcutRegistrar& shortcutRegistrar,
                       ShellActions actions);
  StatusItemController(const StatusItemController&) = delete;
  StatusItemController& operator=(const StatusItemController&) = delete;

  // The status item, created when launching finishes: its clicks go to statusBarButtonClicked;
  // the uncoloured icon. A change of the bar's tone redraws the icon as the state asks.
  void createMenuBarItem();
  // Left click: the status menu opens (openStatusMenu). Right click: the boost toggles and no
  // menu opens.
  void statusBarButtonClicked(platform::StatusItemClick click);
  // A fresh menu is attached, built and opened, and detached again once it has closed and its
  // chosen action has run. While one is open: nothing (no menu opens inside it); while its chosen
  // action runs, the attached one opens again. Without a button: nothing.
  void openStatusMenu();
  // Chooses and sets the icon, then rebuilds the attached menu.
  void updateStatusBarIcon(bool coloured);
  // Empties the menu and builds the status menu into it; no menu: nothing.
  void updateMenu(platform::Menu* withThisMenu);
  // updateMenu with the attached menu (attached only while it is open).
  void rebuildAttachedMenu();
  // An open menu's items bound to the global shortcut show its key as it is now.
  void shortcutChanged(std::string_view name);
  bool isLightMenuBar() const;
  // What the menus read, now.
  StatusMenu statusMenu();
  platform::MenuRef applicationDockMenu();
  // The button's click, which is no right click: the status menu opens.
  void openOrvaneMenuFromDock();
  // The observers of "orvaneStatusUpdated" and "regularBrightnessUpdated".
  void addObservers();
  void orvaneStatusUpdated();
  void regularBrightnessUpdated(const platform::Notification& notification);

  // The menus' own actions.
  void toggleOrvane();
  void toggleEclipse();
  void restartOrvane();
  void resetOnboarding();

  const platform::StatusItemRef& menuBarItem() const { return menuBarItem_; }
  float regularBrightness() const { return regularBrightness_; }

 private:
  StatusMenuActions menuActions();
  // Wraps one of the controller's actions so that it does nothing once the controller is gone.
  std::function<void()> guarded(void (StatusItemController::*method)());
  void systemLog(std::string_view line) const;

  platform::Platform platform_;
  OrvaneMain& orvaneMain_;
  UnsupportedAppsChecker& unsupportedAppsChecker_;
  ShortcutRegistrar& shortcutRegistrar_;
  ShellActions actions_;
  platform::StatusItemRef menuBarItem_;
  // The status menu, while it is open.
  platform::MenuRef attachedMenu_;
  float regularBrightness_ = 0;
  // The engine's state and brightness on the notification centre.
  std::vector<platform::Observation> observations_;
  platform::Lifetime lifetime_;
};

}  // namespace orvane

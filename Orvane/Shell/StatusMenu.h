#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Orvane/Shell/Shortcut.h"
#include "Platform/Menu.h"

namespace orvane {

// What the status menu shows, read afresh each time it is built.
struct StatusMenuState {
  // The names of the running apps that conflict with the boost, in the checker's order.
  std::vector<std::string> unsupportedAppNames{};
  // "numberOfScreensAvailable" (absent reads 0).
  std::int64_t numberOfScreensAvailable = 0;
  bool wantsOrvaneEnabled = false;
  bool eclipseEnabled = false;
  bool hasEnabledEclipseOnce = false;
  // "experiment-showExperimentsInMenuBar".
  bool showExperimentsInMenuBar = false;
  // The bundle's "buildTarget" (empty when absent or not a text).
  std::string buildTarget{};
  // The key equivalents of the bound global shortcuts (none while a shortcut is cleared).
  std::optional<platform::KeyEquivalent> toggleOrvaneKey{};
  std::optional<platform::KeyEquivalent> toggleEclipseKey{};
};

// The menus' actions.
struct StatusMenuActions {
  std::function<void()> toggleOrvane{};
  std::function<void()> toggleEclipse{};
  std::function<void()> restartOrvane{};
  std::function<void()> showOnboarding{};
  std::function<void()> resetOnboarding{};
  std::function<void()> showSupport{};
  std::function<void()> showPreferences{};
  std::function<void()> checkForUpdates{};
  std::function<void()> quitOrvane{};
  std::function<void()> openOrvaneMenuFromDock{};
  // Appends the "Ring Light" section (a separator and the item with its submenu).
  std::function<void(std::vector<platform::MenuItem>&)> addRingLightMenu{};
};

// The status menu and the Dock menu, built from the state each time they are asked for.
class StatusMenu {
 public:
  StatusMenu(StatusMenuState state, StatusMenuActions actions)
      : state_(std::move(state)), actions_(std::move(actions)) {}

  // The status menu's items, in order.
  std::vector<platform::MenuItem> items() const;
  // Empties the menu and builds the status menu into it (one change).
  void buildInto(platform::Menu& menu) const;
  // The Dock menu: the enable item (without the "No compatible displays" test), then "Open
  // Orvane Preferences", which opens the status menu.
  platform::MenuRef makeDockMenu() const;

  void addUnsupportedAppsSection(std::vector<platform::MenuItem>& items) const;
  void addEnableItem(std::vector<platform::MenuItem>& items) const;
  void addEclipseItems(std::vector<platform::MenuItem>& items) const;
  void addFooterItems(std::vector<platform::MenuItem>& items) const;
  platform::MenuRef makeDebugMenu() const;

 private:
  platform::MenuItem enableItem() const;

  StatusMenuState state_;
  StatusMenuActions actions_;
};

// The status-bar icon: its image name and whether it is drawn as a template.
struct StatusBarIcon {
  std::string name;
  bool isTemplate = true;
  friend bool operator==(const StatusBarIcon&, const StatusBarIcon&) = default;
};

// Coloured (the boost is on): "orvane-icon-colored-black" as a template on a light menu bar,
// else "orvane-icon-colored" in its own colours. Otherwise by brightness: above 0.75
// "orvane-sun.min-90", above 0.5 "orvane-sun.min-70", else "orvane-sun.min-50", all templates.
StatusBarIcon statusBarIcon(bool coloured, float regularBrightness, bool lightMenuBar);

}  // namespace orvane

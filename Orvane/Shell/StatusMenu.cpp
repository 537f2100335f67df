/*
 * Builds the status menu's items and the Dock menu from one StatusMenuState snapshot and a set of
 * actions, and picks the status-bar icon. items() appends its sections in a fixed order:
 * unsupported-app warnings, the enable item, the Eclipse items, an optional ring-light section,
 * separators, then the footer. Actions are copied from StatusMenuActions as given. The enable and
 * Eclipse items also carry their shortcut's name, so an open menu can refresh the key they show.
 */
#include "Orvane/Shell/StatusMenu.h"

#include <algorithm>
#include <cctype>

#include "Platform/Unicode.h"

namespace orvane {

using platform::Menu;
using platform::MenuItem;

namespace {

// A title and nothing else: no action, key equivalent or submenu.
MenuItem disabledItem(std::string title) {
  return MenuItem{.title = std::move(title)};
}

MenuItem actionItem(std::string title, const std::function<void()>& action,
                    std::optional<platform::KeyEquivalent> key = std::nullopt) {
  return MenuItem{.title = std::move(title), .action = action, .keyEquivalent = std::move(key)};
}

}  // namespace

std::vector<MenuItem> StatusMenu::items() const {
  std::vector<MenuItem> items;
  addUnsupportedAppsSection(items);
  addEnableItem(items);
  addEclipseItems(items);
  // The ring-light callback appends straight into this vector; when it is empty, the section is
  // left out.
  if (actions_.addRingLightMenu) actions_.addRingLightMenu(items);
  items.push_back(MenuItem::makeSeparator());
  // Counting the footer's leading separator, this gives five separators in a row with experiments
  // shown and three without.
  if (state_.showExperimentsInMenuBar) {
    items.push_back(MenuItem::makeSeparator());
    items.push_back(MenuItem::makeSeparator());
  }
  items.push_back(MenuItem::makeSeparator());
  addFooterItems(items);
  return items;
}

void StatusMenu::buildInto(Menu& menu) const {
  menu.setItems(items());
}

void StatusMenu::addUnsupportedAppsSection(std::vector<MenuItem>& items) const {
  const auto& apps = state_.unsupportedAppNames;
  if (apps.empty()) return;
  // One name gives "Unsupported App detected", two give "Apps". The checker can report the same
  // app twice, and each entry gets its own line.
  items.push_back(disabledItem(std::string("Unsupported ") + (apps.size() == 1 ? "App" : "Apps") + " detected"));
  for (const auto& name : apps) items.push_back(disabledItem("⚠️ " + platform::capitalizedWords(name)));
  items.push_back(MenuItem::makeSeparator());
}

MenuItem StatusMenu::enableItem() const {
  // The title follows the wanted state, not the actual one: wantsOrvaneEnabled true shows "Disable
  // Orvane". A cleared shortcut gives no key equivalent.
  MenuItem item = actionItem(state_.wantsOrvaneEnabled ? "Disable Orvane" : "Enable Orvane", actions_.toggleOrvane,
                             state_.toggleOrvaneKey);
  item.boundShortcut = std::string(shortcut_names::toggleOrvane);
  return item;
}

void StatusMenu::addEnableItem(std::vector<MenuItem>& items) const {
  // A count below 1 replaces the enable item with a notice. The Dock menu calls enableItem()
  // directly and skips this test.
  if (state_.numberOfScreensAvailable < 1) {
    items.push_back(disabledItem("No compatible displays"));
    return;
  }
  items.push_back(enableItem());
}

void StatusMenu::addEclipseItems(std::vector<MenuItem>& items) const {
  items.push_back(MenuItem::makeSeparator());
  MenuItem eclipse = actionItem(state_.eclipseEnabled ? "Disable Eclipse" : "Enable Eclipse", actions_.toggleEclipse,
                                state_.toggleEclipseKey);
  eclipse.boundShortcut = std::string(shortcut_names::toggleEclipse);
  items.push_back(std::move(eclipse));
  // This hint stays until Eclipse has been enabled once.
  if (!state_.hasEnabledEclipseOnce) items.push_back(disabledItem("Dim your screen below normal minimum"));
}

void StatusMenu::addFooterItems(std::vector<MenuItem>& items) const {
  items.push_back(MenuItem::makeSeparator());
  // The Debug submenu appears only when buildTarget is exactly "debug"; an absent target reads
  // empty and hides it.
  if (state_.buildTarget == "debug") items.push_back(MenuItem{.title = "Debug", .submenu = makeDebugMenu()});
  items.push_back(actionItem("Support", actions_.showSupport));
  items.push_back(actionItem("Preferences...", actions_.showPreferences, platform::KeyEquivalent{","}));
  items.push_back(actionItem("Check for Updates...", actions_.checkForUpdates));
  items.push_back(MenuItem::makeSeparator());
  items.push_back(actionItem("Quit Orvane", actions_.quitOrvane, platform::KeyEquivalent{"q"}));
}

platform::MenuRef StatusMenu::makeDebugMenu() const {
  auto menu = std::make_shared<Menu>("Debug");
  menu->setItems({actionItem("Restart Orvane", actions_.restartOrvane), MenuItem::makeSeparator(),
                  actionItem("Show Onboarding", actions_.showOnboarding),
                  actionItem("Reset Onboarding Status", actions_.resetOnboarding)});
  return menu;
}

platform::MenuRef StatusMenu::makeDockMenu() const {
  auto menu = std::make_shared<Menu>();
  menu->setItems({enableItem(), actionItem("Open Orvane Preferences", actions_.openOrvaneMenuFromDock)});
  return menu;
}

StatusBarIcon statusBarIcon(bool coloured, float regularBrightness, bool lightMenuBar) {
  if (coloured) {
    return lightMenuBar ? StatusBarIcon{"orvane-icon-colored-black", true} : StatusBarIcon{"orvane-icon-colored", false};
  }
  // The bounds are strict: 0.75 gives "min-70", 0.5 gives "min-50". Brightness is ignored when the
  // icon is coloured.
  if (regularBrightness > 0.75f) return {"orvane-sun.min-90", true};
  if (regularBrightness > 0.5f) return {"orvane-sun.min-70", true};
  return {"orvane-sun.min-50", true};
}

}  // namespace orvane

// The delegate's status item, its menus, their actions and the observers that keep the icon and
// an open menu up to date.
#include <string>

#include "Orvane/Engine/NotificationNames.h"
#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Engine/PreferenceKeys.h"
#include "Orvane/Shell/AppDelegate.h"
#include "Orvane/Shell/BrightnessHotKeys.h"
#include "Orvane/Shell/ShortcutRegistrar.h"
#include "Orvane/Shell/UnsupportedAppsChecker.h"

namespace orvane {

namespace names = notification_names;

namespace {
// This size is passed with every status image set in updateStatusBarIcon.
constexpr platform::Size kIconSize{22, 22};
}  // namespace

void AppDelegate::createMenuBarItem() {
  systemLog("🔆 Creating Menu Bar Item");
  // Without a button, the item gets no action, and updateStatusBarIcon skips the image but still
  // runs. The first icon is always the uncoloured one.
  menuBarItem_ = platform_.statusBar.makeSquareStatusItem();
  if (menuBarItem_->hasButton()) {
    menuBarItem_->setAction(guarded(&AppDelegate::statusBarButtonClicked));
  } else {
    systemLog("🔆 Could not find menu bar item button");
  }
  updateStatusBarIcon(false);
}

void AppDelegate::statusBarButtonClicked() {
  const auto event = platform_.input.currentEvent();
  if (!event || !menuBarItem_) return;
  // A right click toggles directly and opens no menu.
  if (*event == platform::EventType::RightMouseUp) {
    toggleOrvane();
    return;
  }
  // A fresh menu is attached, filled and opened by the click, then detached. Detaching is what
  // sends the next click to this action again instead of straight to a stale menu.
  auto menu = std::make_shared<platform::Menu>();
  const platform::StatusItemRef item = menuBarItem_;
  item->setMenu(menu);
  updateMenu(item->menu().get());
  item->performClick();
  item->setMenu(nullptr);
}

void AppDelegate::updateStatusBarIcon(bool coloured) {
  if (menuBarItem_ && menuBarItem_->hasButton()) {
    // The image depends on whether boosting is on, the last reported brightness and the menu bar's
    // appearance. The template flag decides whether the system tints it.
    const StatusBarIcon icon = statusBarIcon(coloured, regularBrightness_, isLightMenuBar());
    if (!menuBarItem_->setImage(icon.name, kIconSize)) {
      systemLog("🔆 could not find image to make menu bar button ");
    }
    menuBarItem_->setImageIsTemplate(icon.isTemplate);
  }
  // Runs even without a button, so an open menu follows every icon update.
  rebuildAttachedMenu();
}

bool AppDelegate::isLightMenuBar() const {
  // Without an item or button the bar counts as not light.
  return menuBarItem_ && menuBarItem_->hasButton() && isLightAppearance(menuBarItem_->appearanceName());
}

StatusMenu AppDelegate::statusMenu() {
  platform::Preferences& defaults = standardDefaults();
  // Every value is read fresh on each build, so a menu shows the preferences of the moment it
  // opens. A missing build target becomes an empty string.
  StatusMenuState state{
      .unsupportedAppNames = unsupportedAppsChecker_->unsupportedAppNames(),
      .numberOfScreensAvailable = defaults.integer(preference_keys::numberOfScreensAvailable.name),
      .wantsOrvaneEnabled = orvaneMain_->wantsOrvaneEnabled(),
      .eclipseEnabled = defaults.boolValue(preference_keys::eclipseEnabled.name),
      .hasEnabledEclipseOnce = defaults.boolValue(preference_keys::hasEnabledEclipseOnce.name),
      .showExperimentsInMenuBar = defaults.boolValue(preference_keys::showExperimentsInMenuBar.name),
      .buildTarget = platform_.bundle.infoString("buildTarget").value_or(""),
      .toggleOrvaneKey = shortcutRegistrar_->keyEquivalent(shortcut_names::toggleOrvane),
      .toggleEclipseKey = shortcutRegistrar_->keyEquivalent(shortcut_names::toggleEclipse),
  };
  return StatusMenu(std::move(state), menuActions());
}

StatusMenuActions AppDelegate::menuActions() {
  // The ring-light callback, like the guarded methods, holds the lifetime token and checks it
  // before calling back, so it does nothing once the delegate is gone.
  const auto alive = lifetime_.token();
  return StatusMenuActions{
      .toggleOrvane = guarded(&AppDelegate::toggleOrvane),
      .toggleEclipse = guarded(&AppDelegate::toggleEclipse),
      .restartOrvane = guarded(&AppDelegate::restartOrvane),
      .showOnboarding = guarded(&AppDelegate::showOnboarding),
      .resetOnboarding = guarded(&AppDelegate::resetOnboarding),
      .showSupport = guarded(&AppDelegate::showSupport),
      .showPreferences = guarded(&AppDelegate::showPreferences),
      .checkForUpdates = guarded(&AppDelegate::checkForUpdates),
      .quitOrvane = guarded(&AppDelegate::quitOrvane),
      .openOrvaneMenuFromDock = guarded(&AppDelegate::openOrvaneMenuFromDock),
      .addRingLightMenu =
          [this, alive](std::vector<platform::MenuItem>& items) {
            if (alive) addRingLightMenu(items);
          },
  };
}

void AppDelegate::updateMenu(platform::Menu* withThisMenu) {
  // A null menu is the usual case from rebuildAttachedMenu, since a menu is attached only while it
  // is open.
  if (withThisMenu == nullptr) return;
  statusMenu().buildInto(*withThisMenu);
}

void AppDelegate::rebuildAttachedMenu() {
  if (menuBarItem_) updateMenu(menuBarItem_->menu().get());
}

platform::MenuRef AppDelegate::applicationDockMenu() {
  return statusMenu().makeDockMenu();
}

void AppDelegate::openOrvaneMenuFromDock() {
  // Without a menu attached the click sends the button's action, which opens the status menu:
  // the current event is the Dock menu's, no right-mouse-up.
  if (menuBarItem_ && menuBarItem_->hasButton()) menuBarItem_->performClick();
}

void AppDelegate::addObservers() {
  // The icon follows both the engine's status and the regular brightness.
  observations_.push_back(platform_.center.addObserver(
      names::orvaneStatusUpdated, [this](const platform::Notification&) { orvaneStatusUpdated(); }));
  observations_.push_back(platform_.center.addObserver(
      names::regularBrightnessUpdated,
      [this](const platform::Notification& note) { regularBrightnessUpdated(note); }));
  brightnessHotKeys_->registerBrightnessHotKey(0);
  brightnessHotKeys_->registerBrightnessHotKey(1);
}

void AppDelegate::orvaneStatusUpdated() {
  updateStatusBarIcon(orvaneMain_->orvaneState() == OrvaneState::on);
}

void AppDelegate::regularBrightnessUpdated(const platform::Notification& notification) {
  // The stored brightness changes only when the notification carries a float under brightnessKey.
  // The icon is refreshed either way, with the value kept from before.
  const auto it = notification.userInfo.find(std::string(names::brightnessKey));
  if (it != notification.userInfo.end()) {
    if (const float* brightness = std::get_if<float>(&it->second)) regularBrightness_ = *brightness;
  }
  updateStatusBarIcon(orvaneMain_->orvaneState() == OrvaneState::on);
}

void AppDelegate::toggleOrvane() {
  // The request goes out as a notification, and any open menu is rebuilt at once.
  platform_.center.post(std::string(names::clickedToggleInMenuBar), std::string(names::requestObject));
  rebuildAttachedMenu();
}

void AppDelegate::toggleEclipse() {
  platform_.center.post(std::string(names::clickedEclipseInMenuBar), std::string(names::requestObject));
  rebuildAttachedMenu();
}

void AppDelegate::restartOrvane() {
  // Unlike the two toggles, no menu rebuild follows.
  platform_.center.post(std::string(names::restartOrvane), std::string(names::requestObject));
}

void AppDelegate::resetOnboarding() {
  // Only the first flag is cleared, so checkFirstOnboarding shows it again at the next launch.
  preference_keys::seenOnboarding.in(standardDefaults()).set(false);
}

}  // namespace orvane

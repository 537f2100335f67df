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
constexpr platform::Size kIconSize{22, 22};
}  // namespace

void AppDelegate::createMenuBarItem() {
  systemLog("🔆 Creating Menu Bar Item");
  menuBarItem_ = platform_.statusBar.makeSquareStatusItem();
  if (menuBarItem_->hasButton()) {
    std::weak_ptr<bool> alive = alive_;
    menuBarItem_->setClickHandler([this, alive](platform::StatusItemClick click) {
      if (!alive.expired()) statusBarButtonClicked(click);
    });
  } else {
    systemLog("🔆 Could not find menu bar item button");
  }
  updateStatusBarIcon(false);
}

void AppDelegate::statusBarButtonClicked(platform::StatusItemClick click) {
  if (click.button == platform::StatusItemClick::Button::right) {
    toggleOrvane();
    return;
  }
  openStatusMenu();
}

void AppDelegate::openStatusMenu() {
  if (!menuBarItem_ || !menuBarItem_->hasButton()) return;
  // The item and the menu outlive the opening whatever its chosen action does.
  const platform::StatusItemRef item = menuBarItem_;
  std::weak_ptr<bool> alive = alive_;
  if (attachedMenu_) {
    // Asked again while it is open: the menu that is attached opens.
    const platform::MenuRef menu = attachedMenu_;
    item->openMenu(*menu);
    return;
  }
  const auto menu = std::make_shared<platform::Menu>();
  // Attached (rebuilt by every update) from now until the opening has ended, chosen action included.
  attachedMenu_ = menu;
  updateMenu(menu.get());
  item->openMenu(*menu);
  if (!alive.expired()) attachedMenu_.reset();
}

void AppDelegate::updateStatusBarIcon(bool coloured) {
  if (menuBarItem_ && menuBarItem_->hasButton()) {
    const StatusBarIcon icon = statusBarIcon(coloured, regularBrightness_, isLightMenuBar());
    if (!menuBarItem_->setImage(icon.name, kIconSize)) {
      systemLog("🔆 could not find image to make menu bar button ");
    }
    menuBarItem_->setImageIsTemplate(icon.isTemplate);
  }
  rebuildAttachedMenu();
}

bool AppDelegate::isLightMenuBar() const {
  return menuBarItem_ && menuBarItem_->hasButton() && !menuBarItem_->barIsDark();
}

StatusMenu AppDelegate::statusMenu() {
  platform::Preferences& defaults = standardDefaults();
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
  std::weak_ptr<bool> alive = alive_;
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
            if (!alive.expired()) addRingLightMenu(items);
          },
  };
}

void AppDelegate::updateMenu(platform::Menu* withThisMenu) {
  if (withThisMenu == nullptr) return;
  statusMenu().buildInto(*withThisMenu);
}

void AppDelegate::rebuildAttachedMenu() {
  updateMenu(attachedMenu_.get());
}

platform::MenuRef AppDelegate::applicationDockMenu() {
  return statusMenu().makeDockMenu();
}

void AppDelegate::openOrvaneMenuFromDock() {
  // The button's click, which is no right click: the status menu opens.
  openStatusMenu();
}

void AppDelegate::addObservers() {
  platform_.center.addObserver(this, std::string(names::orvaneStatusUpdated),
                               [this](const platform::Notification&) { orvaneStatusUpdated(); });
  platform_.center.addObserver(this, std::string(names::regularBrightnessUpdated),
                               [this](const platform::Notification& note) { regularBrightnessUpdated(note); });
  brightnessHotKeys_->registerBrightnessHotKey(0);
  brightnessHotKeys_->registerBrightnessHotKey(1);
}

void AppDelegate::orvaneStatusUpdated() {
  updateStatusBarIcon(orvaneMain_->orvaneState() == OrvaneState::on);
}

void AppDelegate::regularBrightnessUpdated(const platform::Notification& notification) {
  const auto it = notification.userInfo.find(std::string(names::brightnessKey));
  if (it != notification.userInfo.end()) {
    if (const float* brightness = std::get_if<float>(&it->second)) regularBrightness_ = *brightness;
  }
  updateStatusBarIcon(orvaneMain_->orvaneState() == OrvaneState::on);
}

void AppDelegate::toggleOrvane() {
  platform_.center.post(std::string(names::clickedToggleInMenuBar), std::string(names::requestObject));
  rebuildAttachedMenu();
}

void AppDelegate::toggleEclipse() {
  platform_.center.post(std::string(names::clickedEclipseInMenuBar), std::string(names::requestObject));
  rebuildAttachedMenu();
}

void AppDelegate::restartOrvane() {
  platform_.center.post(std::string(names::restartOrvane), std::string(names::requestObject));
}

void AppDelegate::resetOnboarding() {
  preference_keys::seenOnboarding.in(standardDefaults()).set(false);
}

}  // namespace orvane

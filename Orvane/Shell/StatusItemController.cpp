/*
 * Runs the menu bar status item: its icon, its click handling and a status menu built on demand.
 * createMenuBarItem makes the item and routes clicks and bar-appearance changes through lifetime
 * tokens. addObservers subscribes to engine notifications that redraw the icon. A right click runs
 * toggleOrvane; any other click opens a freshly built menu, which stays in attachedMenu_ while
 * open so that icon updates, toggles and shortcut changes rebuild or rebind it in place.
 * statusMenu fills the menu from preferences, engine state, unsupported apps and shortcut key
 * equivalents, paired with actions that are either guarded here or passed through from the shell.
 */
#include "Orvane/Shell/StatusItemController.h"

#include <string>

#include "Orvane/Engine/NotificationNames.h"
#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Engine/PreferenceKeys.h"
#include "Orvane/Shell/ShortcutRegistrar.h"
#include "Orvane/Shell/UnsupportedAppsChecker.h"

namespace orvane {

namespace names = notification_names;

namespace {
constexpr platform::Size kIconSize{22, 22};
}  // namespace

StatusItemController::StatusItemController(const platform::Platform& platform, OrvaneMain& orvaneMain,
                                           UnsupportedAppsChecker& unsupportedAppsChecker,
                                           ShortcutRegistrar& shortcutRegistrar, ShellActions actions)
    : platform_(platform),
      orvaneMain_(orvaneMain),
      unsupportedAppsChecker_(unsupportedAppsChecker),
      shortcutRegistrar_(shortcutRegistrar),
      actions_(std::move(actions)) {}

// Wraps a member function in a callback that does nothing once this controller's lifetime has
// ended, for menu items that may fire later.
std::function<void()> StatusItemController::guarded(void (StatusItemController::*method)()) {
  const auto alive = lifetime_.token();
  return [this, alive, method] {
    if (alive) (this->*method)();
  };
}

void StatusItemController::systemLog(std::string_view line) const {
  platform_.application.systemLog(line);
}

void StatusItemController::createMenuBarItem() {
  systemLog("🔆 Creating Menu Bar Item");
  menuBarItem_ = platform_.statusBar.makeSquareStatusItem();
  if (menuBarItem_->hasButton()) {
    const auto alive = lifetime_.token();
    menuBarItem_->setClickHandler([this, alive](platform::StatusItemClick click) {
      if (alive) statusBarButtonClicked(click);
    });
    // The icon for the boost on differs between a light and a dark bar: chosen again when the
    // bar's tone turns out otherwise.
    menuBarItem_->setBarAppearanceHandler([this, alive] {
      if (alive) updateStatusBarIcon(orvaneMain_.orvaneState() == OrvaneState::on);
    });
  } else {
    systemLog("🔆 Could not find menu bar item button");
  }
  // Starts uncoloured even without a button; then only the attached-menu rebuild runs, which does
  // nothing while no menu is attached.
  updateStatusBarIcon(false);
}

void StatusItemController::statusBarButtonClicked(platform::StatusItemClick click) {
  // Only the right button toggles; every other click, left included, opens the menu.
  if (click.button == platform::StatusItemClick::Button::right) {
    toggleOrvane();
    return;
  }
  openStatusMenu();
}

void StatusItemController::openStatusMenu() {
  if (!menuBarItem_ || !menuBarItem_->hasButton()) return;
  // The item and the menu outlive the opening whatever its chosen action does.
  const platform::StatusItemRef item = menuBarItem_;
  const auto alive = lifetime_.token();
  if (attachedMenu_) {
    // Asked again while it is attached: the button's click. While the menu is open that opens
    // nothing (a click on the item only closes its menu), so requests from the Dock menu or a
    // launcher never stack menus; once it has closed and its chosen action runs, the attached
    // menu opens again.
    const platform::MenuRef menu = attachedMenu_;
    item->openMenu(*menu);
    return;
  }
  const auto menu = std::make_shared<platform::Menu>();
  // Attached (rebuilt by every update) from now until the opening has ended, chosen action included.
  attachedMenu_ = menu;
  updateMenu(menu.get());
  item->openMenu(*menu);
  // Checked because the chosen action may have ended this controller's lifetime, and then its
  // members must not be touched.
  if (alive) attachedMenu_.reset();
}

void StatusItemController::updateStatusBarIcon(bool coloured) {
  if (menuBarItem_ && menuBarItem_->hasButton()) {
    // The icon depends on three inputs: on or off, the last brightness received, and the bar's
    // tone.
    const StatusBarIcon icon = statusBarIcon(coloured, regularBrightness_, isLightMenuBar());
    if (!menuBarItem_->setImage(icon.name, kIconSize)) {
      systemLog("🔆 could not find image to make menu bar button ");
    }
    menuBarItem_->setImageIsTemplate(icon.isTemplate);
  }
  // Runs even without a button, so an open menu follows state changes.
  rebuildAttachedMenu();
}

bool StatusItemController::isLightMenuBar() const {
  // No item or no button counts as a dark bar.
  return menuBarItem_ && menuBarItem_->hasButton() && !menuBarItem_->barIsDark();
}

StatusMenu StatusItemController::statusMenu() {
  platform::Preferences& defaults = platform_.preferences.standard();
  // Gathered afresh on every build; a missing buildTarget entry reads as an empty string.
  StatusMenuState state{
      .unsupportedAppNames = unsupportedAppsChecker_.unsupportedAppNames(),
      .numberOfScreensAvailable = defaults.integer(preference_keys::numberOfScreensAvailable.name),
      .wantsOrvaneEnabled = orvaneMain_.wantsOrvaneEnabled(),
      .eclipseEnabled = defaults.boolValue(preference_keys::eclipseEnabled.name),
      .hasEnabledEclipseOnce = defaults.boolValue(preference_keys::hasEnabledEclipseOnce.name),
      .showExperimentsInMenuBar = defaults.boolValue(preference_keys::showExperimentsInMenuBar.name),
      .buildTarget = platform_.bundle.infoString("buildTarget").value_or(""),
      .toggleOrvaneKey = shortcutRegistrar_.keyEquivalent(shortcut_names::toggleOrvane),
      .toggleEclipseKey = shortcutRegistrar_.keyEquivalent(shortcut_names::toggleEclipse),
  };
  return StatusMenu(std::move(state), menuActions());
}

StatusMenuActions StatusItemController::menuActions() {
  // Engine requests are wrapped with guarded; window and quit actions are the shell's callbacks,
  // passed on as given.
  return StatusMenuActions{
      .toggleOrvane = guarded(&StatusItemController::toggleOrvane),
      .toggleEclipse = guarded(&StatusItemController::toggleEclipse),
      .restartOrvane = guarded(&StatusItemController::restartOrvane),
      .showOnboarding = actions_.showOnboarding,
      .resetOnboarding = guarded(&StatusItemController::resetOnboarding),
      .showSupport = actions_.showSupport,
      .showPreferences = actions_.showPreferences,
      .checkForUpdates = actions_.checkForUpdates,
      .quitOrvane = actions_.quitOrvane,
      .openOrvaneMenuFromDock = guarded(&StatusItemController::openOrvaneMenuFromDock),
      .addRingLightMenu = actions_.addRingLightMenu,
  };
}

void StatusItemController::updateMenu(platform::Menu* withThisMenu) {
  if (withThisMenu == nullptr) return;
  statusMenu().buildInto(*withThisMenu);
}

void StatusItemController::rebuildAttachedMenu() {
  updateMenu(attachedMenu_.get());
}

void StatusItemController::shortcutChanged(std::string_view name) {
  // Only an open menu is touched; the next opening rebuilds with the current keys anyway.
  if (attachedMenu_) attachedMenu_->rebindShortcut(name, shortcutRegistrar_.keyEquivalent(name));
}

platform::MenuRef StatusItemController::applicationDockMenu() {
  // A new dock menu on every call, built from the same state as the status menu.
  return statusMenu().makeDockMenu();
}

void StatusItemController::openOrvaneMenuFromDock() {
  // The button's click, which is no right click: the status menu opens.
  openStatusMenu();
}

void StatusItemController::addObservers() {
  // The observations are kept in observations_; unlike the other callbacks here, these capture
  // this without a lifetime token.
  observations_.push_back(platform_.center.addObserver(
      names::orvaneStatusUpdated, [this](const platform::Notification&) { orvaneStatusUpdated(); }));
  observations_.push_back(platform_.center.addObserver(
      names::regularBrightnessUpdated,
      [this](const platform::Notification& note) { regularBrightnessUpdated(note); }));
}

void StatusItemController::orvaneStatusUpdated() {
  updateStatusBarIcon(orvaneMain_.orvaneState() == OrvaneState::on);
}

void StatusItemController::regularBrightnessUpdated(const platform::Notification& notification) {
  const auto it = notification.userInfo.find(std::string(names::brightnessKey));
  if (it != notification.userInfo.end()) {
    // Only a float under brightnessKey is taken; a missing key or another type keeps the previous
    // brightness, and the icon is redrawn either way.
    if (const float* brightness = std::get_if<float>(&it->second)) regularBrightness_ = *brightness;
  }
  updateStatusBarIcon(orvaneMain_.orvaneState() == OrvaneState::on);
}

void StatusItemController::toggleOrvane() {
  // The toggle is only requested by notification; the menu rebuild reads the engine state as it
  // stands right after the post.
  platform_.center.post(std::string(names::clickedToggleInMenuBar), std::string(names::requestObject));
  rebuildAttachedMenu();
}

void StatusItemController::toggleEclipse() {
  platform_.center.post(std::string(names::clickedEclipseInMenuBar), std::string(names::requestObject));
  rebuildAttachedMenu();
}

// Unlike the toggles, no menu rebuild follows.
void StatusItemController::restartOrvane() {
  platform_.center.post(std::string(names::restartOrvane), std::string(names::requestObject));
}

void StatusItemController::resetOnboarding() {
  // Only clears the seen flag; no onboarding is shown here.
  preference_keys::seenOnboarding.in(platform_.preferences.standard()).set(false);
}

}  // namespace orvane

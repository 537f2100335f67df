/*
 * Runs the shell's start-up sequence in the constructor. Member initialisers build the services in
 * the header's declaration order, so each one's dependencies already exist: the battery before its
 * automations, which take *battery_, and seams_ before the ring light, which reads
 * seams_.orvaneMetalView. The body then does the steps that need several services. Timer and menu
 * callbacks go through guarded(), which ties them to lifetime_. Screen-parameter changes are
 * subscribed last.
 */
#include "Orvane/Shell/AppDelegate.h"

#include <string>
#include <utility>

#include "Orvane/Engine/Analytics.h"
#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Engine/PreferenceKeys.h"
#include "Orvane/Engine/TechnicalLog.h"
#include "Orvane/Shell/Battery.h"
#include "Orvane/Shell/BatteryAutomations.h"
#include "Orvane/Shell/BrightnessHotKeys.h"
#include "Orvane/Shell/ControlMailbox.h"
#include "Orvane/Shell/InstallHitCounter.h"
#include "Orvane/Shell/RingLight.h"
#include "Orvane/Shell/ShortcutRegistrar.h"
#include "Orvane/Shell/UnsupportedAppsChecker.h"

namespace orvane {

// The ready engine is wrapped in a factory that returns the same pointer, so both constructors
// share one start-up path.
AppDelegate::AppDelegate(const platform::Platform& platform, std::shared_ptr<OrvaneMain> orvaneMain, ShellSeams seams)
    : AppDelegate(platform, OrvaneMainFactory([engine = std::move(orvaneMain)] { return engine; }), std::move(seams)) {}

AppDelegate::AppDelegate(const platform::Platform& platform, OrvaneMainFactory makeOrvaneMain, ShellSeams seams)
    : seams_(std::move(seams)),
      platform_(platform),
      battery_(std::make_unique<Battery>(platform)),
      launchType_(preference_keys::launchType.in(platform.preferences.standard())),
      batteryAutomations_(
          std::make_unique<BatteryAutomations>(*battery_, platform.preferences.standard(), platform.center)),
      orvaneMain_(makeOrvaneMain()),
      unsupportedAppsChecker_(std::make_unique<UnsupportedAppsChecker>(platform.workspace)),
      placeholderViews_(platform.windows),
      presenter_(platform.windows, platform.screens, platform.main,
                 [&input = platform.input] { return input.mouseLocation(); }),
      brightnessHotKeys_(std::make_unique<BrightnessHotKeys>(platform)),
      ringLight_(std::make_unique<RingLight>(platform, seams_.orvaneMetalView, [this] {
        // statusItem_ is declared after ringLight_ and made only in the body, so this callback can
        // run while it is still null.
        if (statusItem_) statusItem_->rebuildAttachedMenu();
      })) {
  technicalLog("process start");
  platform_.crashReporter.start();
  analytics_ = seams_.configureAnalytics ? seams_.configureAnalytics() : nullptr;
  // "Load" is tracked only when the seam supplies a client.
  if (analytics_ != nullptr) track("Load");
  platform_.application.standardOutputLine("💕 Orvane loves you, no matter what");
  updaterController_ = &platform_.updater;
  updaterController_->start();

  syncInstallSource();
  // No ring-light window survives a launch.
  preference_keys::ringLightEnabled.in(standardDefaults()).set(false);
  InstallHitCounter(standardDefaults(), platform_.bundle, platform_.http, seams_.hitCounterAddress)
      .sendFirstInstallHitOnce();
  // Both flags are read now, so at most one of the two windows is scheduled.
  checkFirstOnboarding();
  checkSecondOnboarding();
  // Migrated before showDockIcon is read, so the choice below sees the migrated value.
  migrateDockIconDefaults();
  if (preference_keys::showDockIcon.in(standardDefaults()).get()) {
    // Delayed through the main loop and guarded, so a delegate destroyed within the second shows
    // nothing.
    after(std::chrono::seconds(1), &AppDelegate::showDockIcon);
  } else {
    hideDockIcon();
  }
  controlMailbox_ = std::make_unique<ControlMailbox>(platform_.main, platform_.preferences, *orvaneMain_);
  controlMailbox_->start();
  shortcutRegistrar_ = std::make_unique<ShortcutRegistrar>(platform_.input, standardDefaults(),
                                                           ShortcutRegistrar::applicationShortcuts());
  // Needs the engine, the checker and the shortcut registrar made above, all passed by reference;
  // every shell action except the ring-light entry is guarded.
  statusItem_ = std::make_unique<StatusItemController>(
      platform_, *orvaneMain_, *unsupportedAppsChecker_, *shortcutRegistrar_,
      StatusItemController::ShellActions{
          .showOnboarding = guarded(&AppDelegate::showOnboarding),
          .showSupport = guarded(&AppDelegate::showSupport),
          .showPreferences = guarded(&AppDelegate::showPreferences),
          .checkForUpdates = guarded(&AppDelegate::checkForUpdates),
          .quitOrvane = guarded(&AppDelegate::quitOrvane),
          .addRingLightMenu = [&ringLight = *ringLight_](std::vector<platform::MenuItem>& items) {
            // This entry holds a reference to the ring light itself instead of going through
            // guarded().
            ringLight.addRingLightMenu(items);
          },
      });
  // Comes after statusItem_ exists, since a changed shortcut updates an open status menu.
  registerShortcutHandlers();
  // A monitor made only to ask whether there is a battery; it goes at once.
  if (Battery(platform_).hasBattery()) batteryAutomations_->subscribeToBattery();

  // Subscribed last, so no relay runs against a half-built delegate.
  screenParameters_ = platform_.screens.observeScreenParameters(
      [this](const platform::ScreenParametersChange&) { applicationDidChangeScreenParameters(); });
}

AppDelegate::~AppDelegate() {
  // Runs before any member is destroyed; members then go in reverse declaration order, the status
  // item before the ring light.
  ringLight_->hideRingLight();
}

void AppDelegate::addObservers() {
  statusItem_->addObservers();
  brightnessHotKeys_->registerBrightnessHotKey(0);
  brightnessHotKeys_->registerBrightnessHotKey(1);
}

std::function<void()> AppDelegate::guarded(void (AppDelegate::*method)()) {
  const auto alive = lifetime_.token();
  // The token is taken when the wrapper is made and checked at each call, before this is used.
  return [this, alive, method] {
    if (alive) (this->*method)();
  };
}

void AppDelegate::after(platform::Ticks delay, void (AppDelegate::*method)()) {
  platform_.main.postAfter(delay, guarded(method));
}

void AppDelegate::systemLog(std::string_view line) const {
  platform_.application.systemLog(line);
}

void AppDelegate::track(std::string_view event) const {
  // Without a client this does nothing; events carry no properties.
  if (analytics_ != nullptr) analytics_->track(event, {});
}

}  // namespace orvane

// The life of the process: launching, the launch decision, the Dock icon, the screen-change
// relay and termination.
#include <chrono>
#include <string>

#include "Orvane/Engine/NotificationNames.h"
#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Engine/PreferenceKeys.h"
#include "Orvane/Engine/StateDumps.h"
#include "Orvane/Engine/TechnicalLog.h"
#include "Orvane/Shell/AppDelegate.h"
#include "Orvane/Shell/AppMover.h"

namespace orvane {

namespace {

// Less time than this since boot counts as a launch at login.
constexpr double kLoginLaunchUptimeSeconds = 200.0;

}  // namespace

// Writes the install source only when the bundle's info has an entry and the preferences hold
// none. With no bundle entry the preferences stay as they are.
void AppDelegate::syncInstallSource() {
  // A stored value always wins over the bundle's.
  const auto fromBundle = platform_.bundle.infoString(preference_keys::appInstallSource.name);
  if (!fromBundle || standardDefaults().object(preference_keys::appInstallSource.name)) return;
  preference_keys::appInstallSource.in(standardDefaults()).set(*fromBundle);
}

// Moves the older inverted flag into showDockIcon. Once showDockIcon exists nothing changes. With
// neither key the icon defaults to shown. Otherwise the old value is negated, so dockIconHidden
// true gives showDockIcon false. The old key is removed only after it has been read.
void AppDelegate::migrateDockIconDefaults() {
  auto& store = standardDefaults();
  if (store.object(preference_keys::showDockIcon.name)) return;
  if (!store.object(preference_keys::dockIconHidden.name)) {
    store.set(preference_keys::showDockIcon.name, true);
    return;
  }
  store.set(preference_keys::showDockIcon.name, !store.boolValue(preference_keys::dockIconHidden.name));
  store.remove(preference_keys::dockIconHidden.name);
}

void AppDelegate::checkFirstOnboarding() {
  // The first onboarding opens 1.5 s later, and only while it has not been marked as seen.
  if (!standardDefaults().boolValue(preference_keys::seenOnboarding.name)) {
    after(std::chrono::milliseconds(1500), &AppDelegate::showOnboarding);
  }
}

void AppDelegate::checkSecondOnboarding() {
  auto& store = standardDefaults();
  // The second onboarding is only for users who already saw the first, so a fresh install with
  // neither flag gets only the first one.
  if (!store.boolValue(preference_keys::seenV2Onboarding.name) && store.boolValue(preference_keys::seenOnboarding.name)) {
    after(std::chrono::seconds(1), &AppDelegate::showV2Onboarding);
  }
}

void AppDelegate::showDockIcon() {
  // Regular puts the application in the Dock and stores the choice under the same key
  // migrateDockIconDefaults writes.
  platform_.application.setActivationPolicy(platform::ActivationPolicy::Regular);
  standardDefaults().set(preference_keys::showDockIcon.name, true);
}

void AppDelegate::hideDockIcon() {
  // Accessory removes the application from the Dock, and false is stored under showDockIcon.
  platform_.application.setActivationPolicy(platform::ActivationPolicy::Accessory);
  standardDefaults().set(preference_keys::showDockIcon.name, false);
}

double AppDelegate::secondsSinceBoot() const {
  const auto boot = platform_.system.bootTime();
  // An unknown boot time gives 0 s of uptime, which launchedAtLogin then reads as a launch at
  // login.
  if (!boot) return 0;
  return std::chrono::duration<double>(platform_.clock.now() - *boot).count();
}

bool AppDelegate::launchedAtLogin() const {
  // The platform's own answer wins. Only without one does uptime decide: for example, 150 s since
  // boot counts as a login launch and 300 s as a manual one.
  if (const auto bySession = platform_.system.launchedByLoginSession()) return *bySession;
  return secondsSinceBoot() < kLoginLaunchUptimeSeconds;
}

AppDelegate::LaunchDecision AppDelegate::launchDecision() const {
  // A manual launch always enables. At login, the stored launch type decides.
  if (!launchedAtLogin()) return {"manual launch: enable", true};
  switch (launchType_.get()) {
    case LaunchType::launch_dont_enable:
      return {"login item: do not enable", false};
    case LaunchType::no_launch_at_login:
      return {"login item: not configured to launch", false};
    case LaunchType::launch_and_enable:
      return {"login item: enable", true};
  }
  // This is reached only by a launch type outside the three cases above.
  return {"login item: not configured to launch", false};
}

void AppDelegate::applicationWillFinishLaunching() {
  // A copy run from the build folder stays where it is.
  if (platform_.bundle.bundlePath().find("Xcode") != std::string::npos) return;
  AppMover::moveIfNecessary(platform_);
}

void AppDelegate::applicationDidFinishLaunching() {
  technicalLog("launch decision:", launchDecision().text);
  logStateSnapshot("app start", orvaneMain_->orvaneState(), orvaneMain_->wantsOrvaneEnabled(), platform_);
  // The status item exists before observers are added, so the first status or brightness
  // notification already has an icon to update.
  createMenuBarItem();
  addObservers();
  // The decision again, with a fresh reading of the time since boot.
  if (launchDecision().enable) {
    // The engine's observers are registered only on the path that enables at launch.
    orvaneMain_->requestEnable(false);
    orvaneMain_->registerObservers();
  }
}

platform::TerminateReply AppDelegate::applicationShouldTerminate() {
  technicalLog("app terminating");
  // The stop is posted before the reply that lets the process end, so its listeners run first.
  platform_.center.post(std::string(notification_names::stopOrvane));
  return platform::TerminateReply::now;
}

void AppDelegate::applicationDidChangeScreenParameters() {
  // The screen change is relayed to notification listeners, then passed straight to the engine.
  platform_.center.post(std::string(notification_names::applicationDidChangeScreenParameters));
  orvaneMain_->handleBrightnessChange();
}

}  // namespace orvane

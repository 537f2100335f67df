/*
 * Runs the engine's moves between off and on. create puts the engine in a shared pointer before it
 * registers the lock and menu observers. requestEnable registers the other request observers, then
 * enables or waits in stabilizing while the screen is locked. suspendRuntime is the common
 * teardown: it resets the gates, closes the windows, restores the colour tables and posts off.
 * Delayed steps go through runLater, which drops them once the engine is gone or the generation
 * has moved on.
 */
#include "Orvane/Engine/OrvaneMain.h"

#include "Orvane/Engine/CoreDisplayStuff.h"
#include "Orvane/Engine/Describe.h"
#include "Orvane/Engine/EclipseManager.h"
#include "Orvane/Engine/NotificationNames.h"
#include "Orvane/Engine/OverlayWindow.h"
#include "Orvane/Engine/PopupBrightnessOverlayView_Quorrel.h"
#include "Orvane/Engine/PreferenceKeys.h"
#include "Orvane/Engine/StateDumps.h"
#include "Orvane/Engine/TechnicalLog.h"

namespace orvane {

namespace names = notification_names;

std::shared_ptr<OrvaneMain> OrvaneMain::create(const platform::Platform& platform, EngineSeams seams) {
  std::shared_ptr<OrvaneMain> engine(new OrvaneMain(platform, std::move(seams)));
  // start needs weak_from_this, which works only once the shared pointer owns the engine, so it
  // cannot run inside the constructor.
  engine->start();
  return engine;
}

void OrvaneMain::start() {
  registerScreenLockObservers();
  observeFromConstruction();
}

OrvaneMain::OrvaneMain(const platform::Platform& platform, EngineSeams seams)
    : platform_(platform), seams_(std::move(seams)), hdrGate_(seams_.hdrGateDeadline) {}

OrvaneMain::~OrvaneMain() {
  // Clearing the observations first stops their callbacks, which capture this, before the other
  // members are destroyed.
  observations_.clear();
}

void OrvaneMain::observeFromConstruction() {
  observations_.push_back(platform_.center.addObserver(
      names::clickedToggleInMenuBar, [this](const platform::Notification&) { toggleFromMenu(); }));
  observations_.push_back(
      platform_.center.addObserver(names::clickedEclipseInMenuBar,
                                   [this](const platform::Notification&) { eclipse().toggleEclipseMode(); }));
}

void OrvaneMain::registerScreenLockObservers() {
  std::weak_ptr<OrvaneMain> weak = weak_from_this();
  screenLockObservation_ =
      platform_.screenLock.observeLockChanges([weak](const platform::ScreenLockChange& change) {
        auto engine = weak.lock();
        if (!engine) return;
        if (change.locked) {
          engine->screenDidLock();
        } else {
          engine->screenDidUnlock();
        }
      });
}

void OrvaneMain::registerObservers() {
  observersRegistered_ = true;
  auto& center = platform_.center;
  // Clearing also drops the two observations made at construction, so every name, the toggle and
  // Eclipse included, is observed exactly once afterwards.
  observations_.clear();

  auto observe = [&](std::string_view name, void (OrvaneMain::*method)()) {
    observations_.push_back(
        center.addObserver(name, [this, method](const platform::Notification&) { (this->*method)(); }));
  };
  observe(names::applicationDidChangeScreenParameters, &OrvaneMain::screenParametersChanged);
  observe(names::clickedToggleInMenuBar, &OrvaneMain::toggleFromMenu);
  observations_.push_back(
      center.addObserver(names::clickedEclipseInMenuBar,
                         [this](const platform::Notification&) { eclipse().toggleEclipseMode(); }));
  observe(names::restartOrvane, &OrvaneMain::restartOrvane);
  observe(names::stopOrvane, &OrvaneMain::stopOrvane);
  // Replacing the observation stops the earlier one: one inversion observation however often
  // this runs.
  accessibilityObservation_ = platform_.workspace.observeAccessibilityDisplayOptions(
      [this](const platform::AccessibilityDisplayOptionsChange&) { invertNotification(); });
  observe(names::systemBrightnessChanged, &OrvaneMain::handleBrightnessChange);
}

void OrvaneMain::requestEnable(bool onboarding) {
  // Registration runs at most once per engine; later requests skip it.
  if (!observersRegistered_) registerObservers();
  wantsOrvaneEnabled_ = true;
  if (!screenIsLocked_) {
    enableBoost(onboarding);
    return;
  }
  technicalLog("orvane enable skipped: screen is locked");
  // While the screen is locked the runtime is torn down but the wish is kept, so screenDidUnlock
  // picks the enable up through displayArrangementChanged.
  suspendRuntime("screen locked during enable");
  // suspendRuntime has already posted off; this state replaces it and is posted a second time.
  orvaneState_ = OrvaneState::stabilizing;
  postStatusUpdated();
}

void OrvaneMain::resetHDRState() {
  hdrGate_.reset();
  gammaStates_.clear();
}

void OrvaneMain::closeOverlayWindows() {
  // Each window is closed before the tables are cleared; closeTriggerWindow first detaches the
  // trigger window's fallback video.
  for (auto& [id, window] : quorrelUIWindows_) closeOwnedWindow(*window);
  for (auto& [id, floater] : hdrVideoWindows_) closeTriggerWindow(*floater);
  quorrelUIWindows_.clear();
  indicatorViews_.clear();
  hdrVideoWindows_.clear();
}

void OrvaneMain::closeWindows(DisplayId id) {
  // Out of the table first: closing may run code that looks at it.
  if (auto trigger = hdrVideoWindows_.extract(id)) closeTriggerWindow(*trigger.mapped());
  if (auto indicator = quorrelUIWindows_.extract(id)) {
    indicatorViews_.erase(id);
    closeOwnedWindow(*indicator.mapped());
  }
}

void OrvaneMain::closeTriggerWindow(FloaterWindow& window) {
  detachFallbackVideo(window);
  closeOwnedWindow(window.window());
}

void OrvaneMain::detachFallbackVideo(FloaterWindow& window) {
  if (!window.hdrPlayer) return;
  // The observation id is zeroed and the player dropped, so a second detach finds no player and
  // returns at once.
  platform_.media.removeStatusObserver(window.hdrPlayer, window.hdrPlayerObservation);
  window.hdrPlayerObservation = 0;
  window.hdrPlayer.reset();
}

void OrvaneMain::suspendRuntime(std::string_view reason) {
  technicalLog("orvane runtime suspended:", reason);
  resetHDRState();
  // The gates are reset first, so any delayed step still queued sees a new generation and stops;
  // then the windows close and the tables are restored.
  closeOverlayWindows();
  restoreColorSettings();
  orvaneState_ = OrvaneState::off;
  postStatusUpdated();
}

void OrvaneMain::restoreColorSettings() {
  platform_.displays.restoreColorSyncSettings();
  displaysWithChangedTables_.clear();
}

void OrvaneMain::finishHDRGatesIfDone(Generation generation) {
  if (!hdrGate_.allEnded(generation)) return;
  // Reached only when no gate of this generation is pending. With no display ready the state falls
  // to off. Otherwise a starting state becomes on and any other state is kept.
  if (readyHDRDisplayIDs().empty()) {
    orvaneState_ = OrvaneState::off;
    // The boost ended without a suspend (the last gate gave up): tables lifted before a drift
    // or dimmed by the sync must not outlive it.
    if (!displaysWithChangedTables_.empty()) {
      technicalLog("orvane boost ended with no display ready, restoring colour settings");
      restoreColorSettings();
    }
  } else if (orvaneState_ == OrvaneState::stabilizing || orvaneState_ == OrvaneState::initialising) {
    orvaneState_ = OrvaneState::on;
  }
  postStatusUpdated();
}

void OrvaneMain::disableOrvane() {
  // Captured before suspendRuntime, which empties the ready set and sets the state to off.
  const bool wasOn = orvaneState_ == OrvaneState::on || !readyHDRDisplayIDs().empty();
  track("orvane_disable");
  technicalLog("orvane disable");
  wantsOrvaneEnabled_ = false;
  suspendRuntime("disable");
  if (wasOn) {
    // Without the boost a display left at a low level looks dim: lift it a little.
    const CoreDisplayStuff brightness(platform_.brightness);
    for (const auto& screen : foundCompatibleDisplays_) {
      const DisplayId id = screen->displayId().value_or(0);
      const auto level = static_cast<float>(brightness.getBrightness(id));
      // Example: a level of 0.5 becomes 0.8; levels of 0.7 and above are left alone, so the result
      // stays below 1.0.
      if (level < 0.7f) brightness.setBrightness(id, static_cast<double>(level + 0.3f));
    }
  }
  foundCompatibleDisplays_.clear();
}

void OrvaneMain::toggleFromMenu() {
  if (wantsOrvaneEnabled_) {
    disableOrvane();
  } else {
    requestEnable(false);
  }
}

void OrvaneMain::stopOrvane() {
  technicalLog("orvane stop requested state=" + std::string(caseName(orvaneState_)));
  wantsOrvaneEnabled_ = false;
  // Only the running states are suspended; in any other state, such as off or eclipseMode, nothing
  // is closed and no status is posted.
  if (orvaneState_ == OrvaneState::stabilizing || orvaneState_ == OrvaneState::initialising ||
      orvaneState_ == OrvaneState::on) {
    track("orvane_disable");
    technicalLog("orvane disable");
    suspendRuntime("disable");
  } else if (!displaysWithChangedTables_.empty()) {
    // Nothing to suspend, but no table of the engine may stay changed once it was told to stop.
    restoreColorSettings();
  }
}

void OrvaneMain::restartOrvane() {
  technicalLog("restart requested state=" + std::string(caseName(orvaneState_)) +
               " wantsEnabled=" + describe(wantsOrvaneEnabled_));
  // Eclipse's overlays are rebuilt for the current screens even without the wish; the enable
  // itself runs only with the wish.
  if (orvaneState_ == OrvaneState::eclipseMode) eclipse().rebuild();
  if (!wantsOrvaneEnabled_) return;
  if (!screenIsLocked_) {
    enableBoost(false);
    return;
  }
  suspendRuntime("restart while screen locked");
  orvaneState_ = OrvaneState::stabilizing;
  postStatusUpdated();
}

void OrvaneMain::invertNotification() {
  // Only inversion switched on disables the boost; any other change of the options does nothing.
  if (platform_.workspace.accessibilityDisplayShouldInvertColors()) disableOrvane();
}

bool OrvaneMain::isDisplaySelected(const platform::Screen& screen) const {
  switch (useDisplayTypes().get()) {
    case UseDisplayTypes::all_displays:
      return true;
    case UseDisplayTypes::only_local:
      // A screen without a display id is checked as id 0.
      return platform_.displays.isBuiltin(screen.displayId().value_or(0));
    case UseDisplayTypes::only_external:
      return !platform_.displays.isBuiltin(screen.displayId().value_or(0));
  }
  return true;
}

void OrvaneMain::screenDidLock() {
  const CoreDisplayStuff brightness(platform_.brightness);
  auto mainId = [this]() -> DisplayId {
    auto main = platform_.screens.mainScreen();
    return main ? main->displayId().value_or(0) : 0;
  };
  technicalLog("screen locked brightness=" +
               describe(static_cast<float>(brightness.getBrightness(mainId()))));
  screenIsLocked_ = true;
  // The main screen's level is read again for the stored value; with no main screen, id 0 is read.
  screenBrightnessWhenScreenLocked_ = static_cast<float>(brightness.getBrightness(mainId()));
  restoreBrightnessOnNextActivation_ = true;
  if (wantsOrvaneEnabled_) {
    suspendRuntime("screen locked");
    orvaneState_ = OrvaneState::stabilizing;
    postStatusUpdated();
  }
}

void OrvaneMain::screenDidUnlock() {
  technicalLog("screen unlocked");
  screenIsLocked_ = false;
  // Without the wish, the unlock only clears the flag; with it, the arrangement check takes over
  // from the stabilizing state that the lock left.
  if (wantsOrvaneEnabled_) displayArrangementChanged();
}

void OrvaneMain::runLater(platform::Ticks delay, Generation generation,
                          std::function<void(OrvaneMain&)> step) {
  std::weak_ptr<OrvaneMain> weak = weak_from_this();
  platform_.main.postAfter(delay, [weak, generation, step = std::move(step)] {
    auto engine = weak.lock();
    // The generation is compared when the step runs, not when it is posted, so a reset in between
    // voids it.
    if (!engine || engine->enableGeneration() != generation) return;
    step(*engine);
  });
}

EclipseManager& OrvaneMain::eclipse() {
  // The engine hands itself over through its private Engine base, which is all of the engine that
  // Eclipse sees.
  if (!eclipse_) eclipse_ = std::make_unique<EclipseManager>(platform_, static_cast<EclipseManager::Engine&>(*this));
  return *eclipse_;
}

platform::PreferenceProperty<bool> OrvaneMain::autoTurnOffEnabledDefaults() const {
  // Each accessor binds its key to the standard store again at every call, so a changed preference
  // shows at the next call.
  return preference_keys::autoTurnOffEnabled.in(standardDefaults());
}

platform::PreferenceProperty<std::int64_t> OrvaneMain::autoTurnOffAfterMinutesDefaults() const {
  return preference_keys::autoTurnOffAfterMinutes.in(standardDefaults());
}

platform::PreferenceProperty<double> OrvaneMain::orvaneEnabledAtTimestamp() const {
  return preference_keys::orvaneEnabledAtTimestamp.in(standardDefaults());
}

platform::PreferenceProperty<bool> OrvaneMain::useWhiteFallback() const {
  return preference_keys::useWhiteFallback.in(standardDefaults());
}

UseDisplayTypesProperty OrvaneMain::useDisplayTypes() const {
  return preference_keys::useDisplayTypes.in(standardDefaults());
}

void OrvaneMain::logStateSnapshot(std::string_view reason) const {
  orvane::logStateSnapshot(reason, orvaneState_, wantsOrvaneEnabled_, platform_);
}

void OrvaneMain::track(std::string_view event) const {
  // Without an analytics sink the event is dropped.
  if (seams_.analytics != nullptr) seams_.analytics->track(event, {});
}

void OrvaneMain::postStatusUpdated() const {
  platform_.center.post(std::string(names::orvaneStatusUpdated));
}

}  // namespace orvane

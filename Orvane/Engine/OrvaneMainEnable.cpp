// The enable: from the wish to a trigger window and a pending gate on every selected display.
#include "Orvane/Engine/CoreDisplayStuff.h"
#include "Orvane/Engine/Describe.h"
#include "Orvane/Engine/EclipseManager.h"
#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Engine/PreferenceKeys.h"
#include "Orvane/Engine/ScreenCompatibility.h"
#include "Orvane/Engine/StateDumps.h"
#include "Orvane/Engine/TechnicalLog.h"

namespace orvane {

void OrvaneMain::enableBoost(bool onboarding) {
  technicalLog("orvane enable begin", onboarding ? "onboarding" : "normal", "generation", enableGeneration());
  technicalLog(optionsSummary(standardDefaults()));
  logSystemState(platform_);

  // Nothing is reset or logged beyond this line when the user no longer wants the boost or the
  // screen is locked, so the displays keep whatever state they had.
  if (!wantsOrvaneEnabled_ || screenIsLocked_) {
    technicalLog("orvane enable aborted wantsEnabled=" + describe(wantsOrvaneEnabled_) +
                 " screenLocked=" + describe(screenIsLocked_));
    return;
  }

  startAutoTurnOffTimer();
  track("orvane_enable");
  eclipse().disableEclipseMode();

  // Puts back the level saved when the screen locked. A saved level of 0.1 or lower is skipped,
  // but the flag below is cleared either way, so this happens at most once per lock.
  if (restoreBrightnessOnNextActivation_ && screenBrightnessWhenScreenLocked_ > 0.1f) {
    const CoreDisplayStuff brightness(platform_.brightness);
    for (const auto& screen : platform_.screens.screens()) {
      brightness.setBrightness(screen->displayId().value_or(0),
                               static_cast<double>(screenBrightnessWhenScreenLocked_));
    }
  }
  restoreBrightnessOnNextActivation_ = false;

  resetHDRState();
  closeOverlayWindows();
  // Baselines must be the colour profile's tables, not what an earlier boost left behind.
  restoreColorSettings();

  displaySnapshot_ = makeDisplaySnapshot();
  displaySnapshotTaken_ = true;

  // Displays wait on HDR gates from here on. markHDRDisplayReady moves the state from initialising
  // to on as soon as one gate reports ready.
  orvaneState_ = OrvaneState::initialising;
  postStatusUpdated();

  // The generation is taken once. If enableGeneration() changes while the screens are walked, the
  // remaining screens are skipped and the lists hold only what was added so far.
  const Generation generation = enableGeneration();
  // Both lists are rebuilt from scratch. gammaStates_ is not cleared: only the entries of displays
  // added below are replaced or erased.
  foundCompatibleDisplays_.clear();
  allDisplays_.clear();

  for (const auto& screen : platform_.screens.screens()) {
    if (enableGeneration() != generation) break;

    allDisplays_.push_back(OrvaneMonitor::make(*screen, platform_.displays, platform_.system));
    // Run for every screen: it may log and warn about a display on a 500-nits profile.
    const bool selected =
        ScreenCompatibility::isBoostableDisplay(screen, platform_) && isDisplaySelected(*screen);
    technicalLog(displaySummary(*screen, selected, platform_.displays, platform_.brightness));

    const std::string name = loggedName(screen->localizedName());
    if (!selected) {
      technicalLog("Not adding Orvane to", name);
      continue;
    }
    const auto id = screen->displayId();
    if (!id) {
      technicalLogError("Skipping", name, "because it has no display ID");
      continue;
    }

    technicalLog("Adding Orvane to", name);
    foundCompatibleDisplays_.push_back(screen);
    // A failed read erases the old entry, so a baseline from an earlier enable is never used for
    // this display.
    if (auto baseline = readGammaBaseline(platform_.displays, *id)) {
      gammaStates_[*id] = *baseline;
    } else {
      gammaStates_.erase(*id);
    }
    if (auto it = gammaStates_.find(*id); it == gammaStates_.end()) {
      technicalLogError("gamma baseline missing display=" + std::to_string(*id));
    } else {
      technicalLog("gamma baseline display=" + std::to_string(*id) + " samples=" +
                   std::to_string(it->second.sampleCount) + " peak=" + describe(it->second.peak()));
    }

    // Each added display gets its indicator window, then its headroom request, then a gate tagged
    // with this generation.
    makeIndicatorWindow(screen);
    requestHDRHeadroom(screen);
    startHDRGate(*id, generation);
  }

  // If no gate is still pending, for example because no display was selected, the final state is
  // settled here: on if any display is ready, otherwise off. Otherwise the gates settle it later.
  if (hdrGate_.allEnded(generation)) {
    technicalLog("orvane enable finished with no HDR gates pending ready=" +
                 std::to_string(readyHDRDisplayIDs().size()));
    orvaneState_ = readyHDRDisplayIDs().empty() ? OrvaneState::off : OrvaneState::on;
    postStatusUpdated();
  }

  // Stores the number of selected displays, not the number of screens.
  preference_keys::numberOfScreensAvailable.in(standardDefaults())
      .set(static_cast<std::int64_t>(foundCompatibleDisplays_.size()));
}

// Ignored when the gate rejects the mark. Only the stabilizing and initialising states become on;
// any other state is kept, but the status is still posted and the gates are checked for
// completion.
void OrvaneMain::markHDRDisplayReady(DisplayId id, Generation generation) {
  if (!hdrGate_.markReady(id, generation)) return;
  if (orvaneState_ == OrvaneState::stabilizing || orvaneState_ == OrvaneState::initialising) {
    orvaneState_ = OrvaneState::on;
  }
  postStatusUpdated();
  finishHDRGatesIfDone(generation);
}

}  // namespace orvane

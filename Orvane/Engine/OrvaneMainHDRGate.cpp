// The HDR gate: waits until a display's extended range is up and steady, then lifts its gamma
// tables into it; afterwards checks once that the lifted tables stayed in place.
#include <cstdio>
#include <span>

#include "Orvane/Engine/CGError.h"
#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Engine/ScreenExtensions.h"
#include "Orvane/Engine/TechnicalLog.h"

namespace orvane {

namespace {

constexpr const char* kEdrNeverRose =
    "HDR brightness did not become available, so Orvane left this display unchanged.";
constexpr const char* kTableNotNeutral =
    "HDR became available, but this display's gamma table was already changed. Orvane left the display "
    "unchanged.";

}  // namespace

bool OrvaneMain::applyGamma(DisplayId id, float factor) {
  if (!gammaStates_.contains(id)) {
    if (auto baseline = readGammaBaseline(platform_.displays, id)) gammaStates_[id] = *baseline;
  }
  const auto it = gammaStates_.find(id);
  if (it == gammaStates_.end()) {
    technicalLogError("No neutral gamma baseline for display", id);
    return false;
  }

  DisplayGammaState state = it->second;
  const DisplayGammaState::Tables scaled = state.scaledTables(factor);
  const platform::TransferStatus status = platform_.displays.setTransfer(
      id, state.sampleCount, std::span<const float>(scaled.red), std::span<const float>(scaled.green),
      std::span<const float>(scaled.blue));
  const std::string line = "gamma apply display=" + std::to_string(id) + " factor=" + describe(factor) +
                           " samples=" + std::to_string(state.sampleCount) +
                           " status=" + std::to_string(cgErrorOf(status));
  if (!status.ok()) {
    // Nothing was lifted: the gate must keep trying (and give up with its alert), not report
    // the display ready with its tables unchanged.
    technicalLogError(line);
    return false;
  }
  technicalLog(line);
  displaysWithChangedTables_.insert(id);
  state.appliedFactor = factor;
  gammaStates_[id] = state;
  return true;
}

void OrvaneMain::startHDRGate(DisplayId id, Generation generation) {
  const platform::Ticks deadline = hdrGate_.start(id, platform_.clock.monotonic());
  if (const auto screen = screenForDisplayID(platform_.screens, id)) {
    const double headroom = boostHeadroom(*screen);
    char edr[256];
    std::snprintf(
        edr, sizeof edr, "edr current=%.3f potential=%.3f reference=%.3f headroom=%.3f requestedGamma=%.3f",
        screen->edrCurrent(), screen->edrPotential(), screen->edrReference(), headroom, headroom + 1);
    technicalLog("HDR gate start display", id, loggedName(screen->localizedName()), std::string(edr));
  }
  evaluateHDRGate(id, generation, deadline);
}

void OrvaneMain::evaluateHDRGate(DisplayId id, Generation generation, platform::Ticks deadline) {
  // Stale polls end silently: a newer enable or a suspend moved the generation on, the lock
  // handler already suspended, or this display's gate already ended.
  if (!hdrGate_.isPending(id, generation) || screenIsLocked_ ||
      (orvaneState_ != OrvaneState::initialising && orvaneState_ != OrvaneState::on)) {
    return;
  }

  const platform::ScreenRef screen = screenForDisplayID(platform_.screens, id);
  if (!screen || !isDisplaySelected(*screen)) {
    technicalLog("HDR gate display", id, "disconnected or no longer selected");
    hdrGate_.drop(id);
    closeWindows(id);
    finishHDRGatesIfDone(generation);
    return;
  }

  const std::string name = loggedName(screen->localizedName());
  const double headroom = boostHeadroom(*screen);
  const double value = screen->edrCurrent();
  const platform::Ticks now = platform_.clock.monotonic();

  const HdrGate::Reading reading = hdrGate_.observe(id, value, now);
  if (reading == HdrGate::Reading::steady) {
    if (applyGamma(id, static_cast<float>(headroom + 1)) && hdrGate_.isPending(id, generation)) {
      char text[160];
      std::snprintf(text, sizeof text, "current=%.3f headroom=%.3f gamma=%.3f", value, headroom, headroom + 1);
      technicalLog("HDR gate ready display", id, name, std::string(text));
      markHDRDisplayReady(id, generation);
      runLater(kDriftCheckDelay, generation,
               [id, generation](OrvaneMain& engine) { engine.checkGammaDriftLater(generation, id); });
      return;
    }
    // The window stays: the next poll tries again.
    technicalLogError("HDR gate display", id, "has EDR but its gamma table is not ready to scale");
  } else if (reading == HdrGate::Reading::windowOpened) {
    char text[128];
    std::snprintf(text, sizeof text, "current=%.3f headroom=%.3f", value, headroom);
    technicalLog("HDR gate holding display", id, name, std::string(text));
  }

  if (!hdrGate_.isCurrent(generation)) return;
  if (now < deadline) {
    runLater(HdrGate::kPollInterval, generation, [id, generation, deadline](OrvaneMain& engine) {
      engine.evaluateHDRGate(id, generation, deadline);
    });
    return;
  }

  char text[160];
  std::snprintf(text, sizeof text, "current=%.3f potential=%.3f headroom=%.3f", value, screen->edrPotential(),
                headroom);
  technicalLogError("HDR gate timeout display", id, name, std::string(text));
  // Collected while the display's windows still exist: they are what the lines describe.
  std::vector<std::string> debugInfo = collectDebugInfo();
  hdrGate_.giveUp(id);
  closeWindows(id);
  showEnableFailure(screen, std::move(debugInfo),
                    reading == HdrGate::Reading::notLifted ? kEdrNeverRose : kTableNotNeutral);
  finishHDRGatesIfDone(generation);
}

void OrvaneMain::checkGammaDriftLater(Generation generation, DisplayId id) {
  if (generation == enableGeneration() && readyHDRDisplayIDs().contains(id)) checkGammaDrift();
}

void OrvaneMain::checkGammaDrift() {
  if (orvaneState_ != OrvaneState::initialising && orvaneState_ != OrvaneState::on) return;
  const std::set<DisplayId> drifted = driftedDisplays(readyHDRDisplayIDs(), gammaStates_, platform_.displays);
  for (const DisplayId id : drifted) {
    technicalLogError("gamma drifted on display", id, "- waiting for EDR to settle");
    // Pending again with a fresh window and deadline; scaled again from the stored baseline once
    // EDR is steady: the replaced table is no baseline.
    startHDRGate(id, enableGeneration());
  }
  if (readyHDRDisplayIDs().empty() && !pendingHDRDisplayIDs().empty()) orvaneState_ = OrvaneState::initialising;
  if (!drifted.empty()) postStatusUpdated();
}

}  // namespace orvane

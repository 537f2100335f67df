#pragma once

#include <memory>
#include <utility>

#include "Orvane/Engine/OrvaneMain.h"

namespace orvane::testing {

// The engine with its own steps and bookkeeping in reach, so that a test can drive one step
// (a gate becoming ready, an alert's answer) and read what the engine keeps.
class EngineUnderTest final : public OrvaneMain {
 public:
  static std::shared_ptr<EngineUnderTest> create(const platform::Platform& platform, EngineSeams seams = {}) {
    std::shared_ptr<EngineUnderTest> engine(new EngineUnderTest(platform, std::move(seams)));
    engine->start();
    return engine;
  }

  // Steps.
  using OrvaneMain::checkGammaDrift;
  using OrvaneMain::checkGammaDriftLater;
  using OrvaneMain::collectDebugInfo;
  using OrvaneMain::eclipse;
  using OrvaneMain::eclipseIfCreated;
  using OrvaneMain::enableBoost;
  using OrvaneMain::evaluateHDRGate;
  using OrvaneMain::fallbackVideoStatusChanged;
  using OrvaneMain::handleIssueAlertResponse;
  using OrvaneMain::makeDisplaySnapshot;
  using OrvaneMain::markHDRDisplayReady;
  using OrvaneMain::reportUploadFinished;
  using OrvaneMain::requestHDRHeadroom;
  using OrvaneMain::runLater;
  using OrvaneMain::screenDidLock;
  using OrvaneMain::screenDidUnlock;
  using OrvaneMain::showEnableFailure;
  using OrvaneMain::showEnableFailureResponse;
  using OrvaneMain::showIssueDetectedAlert;
  using OrvaneMain::verifyEDRStillActive;
  using OrvaneMain::waitForDisplaysToSettle;
  // Sets the state without announcing it, as Eclipse does.
  void setOrvaneState(OrvaneState state) { setStateQuietly(state); }

  // Bookkeeping.
  using OrvaneMain::allDisplays;
  using OrvaneMain::autoTurnOffAfterMinutesDefaults;
  using OrvaneMain::displaySnapshot;
  using OrvaneMain::edrStableSince;
  using OrvaneMain::enableGeneration;
  using OrvaneMain::foundCompatibleDisplays;
  using OrvaneMain::gammaStates;
  using OrvaneMain::hdrVideoWindows;
  using OrvaneMain::indicatorView;
  using OrvaneMain::lastDisplayBrightnesses;
  using OrvaneMain::pendingHDRDisplayIDs;
  using OrvaneMain::quorrelUIWindows;
  using OrvaneMain::readyHDRDisplayIDs;
  using OrvaneMain::restoreBrightnessOnNextActivation;
  using OrvaneMain::screenBrightnessWhenScreenLocked;
  using OrvaneMain::screenIsLocked;

 private:
  using OrvaneMain::OrvaneMain;
};

}  // namespace orvane::testing

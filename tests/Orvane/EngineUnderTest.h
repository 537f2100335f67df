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
  using OrvaneMain::collectDebugInfo;
  using OrvaneMain::eclipse;
  using OrvaneMain::eclipseIfCreated;
  using OrvaneMain::enableBoost;
  using OrvaneMain::makeDisplaySnapshot;
  using OrvaneMain::markHDRDisplayReady;
  using OrvaneMain::requestHDRHeadroom;
  using OrvaneMain::runLater;
  using OrvaneMain::showEnableFailure;
  using OrvaneMain::showIssueDetectedAlert;
  using OrvaneMain::verifyEDRStillActive;
  // Sets the state without announcing it, as Eclipse does.
  void setOrvaneState(OrvaneState state) { setStateQuietly(state); }

  // Bookkeeping. The gates' own (pending, ready, their windows, the generation) is the gate's
  // public face, tested on its own.
  using OrvaneMain::allDisplays;
  using OrvaneMain::displaySnapshot;
  using OrvaneMain::foundCompatibleDisplays;
  using OrvaneMain::gammaStates;
  using OrvaneMain::hdrGate;
  using OrvaneMain::hdrVideoWindows;
  using OrvaneMain::indicatorView;
  using OrvaneMain::lastDisplayBrightnesses;
  using OrvaneMain::quorrelUIWindows;
  using OrvaneMain::restoreBrightnessOnNextActivation;
  using OrvaneMain::screenBrightnessWhenScreenLocked;
  using OrvaneMain::screenIsLocked;

 private:
  using OrvaneMain::OrvaneMain;
};

}  // namespace orvane::testing

#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Orvane/Engine/DisplayGammaState.h"
#include "Orvane/Engine/EclipseManager.h"
#include "Orvane/Engine/EngineSeams.h"
#include "Orvane/Engine/FloaterWindow.h"
#include "Orvane/Engine/HdrGate.h"
#include "Orvane/Engine/OrvaneMonitor.h"
#include "Orvane/Engine/OrvaneState.h"
#include "Orvane/Engine/UseDisplayTypes.h"
#include "Platform/Observation.h"
#include "Platform/Platform.h"

namespace orvane {

class PopupBrightnessOverlayView_Quorrel;

// The brightness engine: the user's wish to have the boost on, the engine's state, the
// per-display bookkeeping of an enable, and every transition between off and on. Main loop only.
//
// Make it with create(): delayed steps hold the engine weakly and carry the generation that
// scheduled them, so a newer enable or suspend (or the engine's end) voids them without locks.
//
// The shell, the screens and the driver call the public part. Everything else reaches the
// engine through the notification names it observes and through platform events.
class OrvaneMain : public std::enable_shared_from_this<OrvaneMain>, private EclipseManager::Engine {
 public:
  using DisplayId = platform::DisplayId;
  using Generation = HdrGate::Generation;

  // Observes the toggle, the Eclipse request and the screen lock from the start; the other
  // requests only once registerObservers has run.
  static std::shared_ptr<OrvaneMain> create(const platform::Platform& platform, EngineSeams seams = {});
  virtual ~OrvaneMain();
  OrvaneMain(const OrvaneMain&) = delete;
  OrvaneMain& operator=(const OrvaneMain&) = delete;

  // The user wants the boost on: enable now, or wait in `stabilizing` while the screen is locked.
  // Registers the request observers first when they never were, so that the battery rules,
  // quitting, display changes and the brightness keys reach an engine that was switched on.
  // `onboarding` (the lift-off page) only shows in the enable's first log line.
  void requestEnable(bool onboarding = false);
  // (Re)registers the request observers: exactly one observation of each name however often it runs.
  void registerObservers();
  // Drops the wish; suspends only in `stabilizing`, `initialising` or `on`; never raises brightness.
  void stopOrvane();
  // The user turns the boost off; displays left below 0.7 by a boost are raised by 0.3.
  void disableOrvane();
  // Follows the brightness of the boosted displays: logs and announces a level that moved,
  // checks the boost, syncs the other displays and shows the indicator.
  void handleBrightnessChange();
  // The technical log's full state dump with this reason.
  void logStateSnapshot(std::string_view reason) const;

  OrvaneState orvaneState() const { return orvaneState_; }
  bool wantsOrvaneEnabled() const { return wantsOrvaneEnabled_; }

 protected:
  // The engine's own steps and bookkeeping. Nothing in the application derives from the engine:
  // tests reach single steps and the bookkeeping through a subclass.

  OrvaneMain(const platform::Platform& platform, EngineSeams seams);
  // The observations of construction; needs the engine in its shared pointer.
  void start();

  // ---- Requests that arrive as notifications ----
  // Re-runs the enable with fresh settings (and rebuilds Eclipse's overlays while it is on).
  void restartOrvane();
  // The toggle: disable while the boost is wished, else request enable.
  void toggleFromMenu();
  // Accessibility display options changed: colour inversion switched on disables.
  void invertNotification();

  // ---- The enable and the common paths ----
  void enableBoost(bool onboarding);
  // Closes everything, restores the colour settings, state `off`. Leaves the wish alone.
  void suspendRuntime(std::string_view reason);
  // The end-of-enable rule, once no gate of this generation is pending.
  void finishHDRGatesIfDone(Generation generation);
  // Voids older delayed work and forgets the per-display gate state.
  void resetHDRState();
  void closeOverlayWindows();
  // The display's trigger window, then its indicator window.
  void closeWindows(DisplayId id);
  // Stops observing the window's fallback video and drops its player.
  void detachFallbackVideo(FloaterWindow& window);
  // The display filter.
  bool isDisplaySelected(const platform::Screen& screen) const;

  // ---- Per-display work of an enable ----
  // Opens the display's indicator window (shown by the brightness watch).
  void makeIndicatorWindow(const platform::ScreenRef& screen);
  // Opens the display's trigger window in its top-right corner.
  void requestHDRHeadroom(const platform::ScreenRef& screen);
  void attachFallbackVideo(FloaterWindow& window);
  // Main loop: records the player's status in its window.
  void fallbackVideoStatusChanged(const platform::VideoPlayerRef& player);
  // Marks the display's gate pending, logs its EDR facts and runs its first poll at once.
  void startHDRGate(DisplayId id, Generation generation);
  // A pending gate of this generation found its display ready and scaled: the display moves from
  // pending to ready, the state becomes `on` (from `stabilizing` or `initialising`) and the enable
  // settles when it was the last gate. Stale generations and displays not pending change nothing.
  void markHDRDisplayReady(DisplayId id, Generation generation);

  // ---- HDR gate, gamma scaling and drift check ----
  // (the gates' own bookkeeping and constants: HdrGate)
  static constexpr platform::Ticks kDriftCheckDelay = std::chrono::seconds(1);

  // Writes the baseline times the factor (reading a baseline first when there is none). False
  // without a baseline or when the display refuses the write; only a written factor is recorded.
  bool applyGamma(DisplayId id, float factor);
  // One poll of a display's gate: waits for a stable lifted EDR value, then scales and marks the
  // display ready; past the deadline it gives up, closes the display's windows and alerts.
  void evaluateHDRGate(DisplayId id, Generation generation, platform::Ticks deadline);
  // Restarts the gate of every ready display whose scaled tables were replaced.
  void checkGammaDrift();
  // The one drift check after a display became ready.
  void checkGammaDriftLater(Generation generation, DisplayId id);

  // ---- Enable-failure alerts and reports ----
  // While the boost is on: alerts on selected displays that show no extended range although
  // they should (not while launch at login is on).
  void verifyEDRStillActive();
  // One block of lines per trigger window: its screen, frame, level, visibility, boot age, EDR.
  std::vector<std::string> collectDebugInfo() const;
  // The alert after a gate gave up on the screen.
  void showEnableFailure(const platform::ScreenRef& screen, std::vector<std::string> debugInfo,
                         std::string reason);
  // The alert for a selected display found without extended range while the boost is on.
  void showIssueDetectedAlert(const platform::ScreenRef& screen, std::vector<std::string> debugInfo);
  void showDebugInfoAlert(const platform::ScreenRef& screen, const std::vector<std::string>& debugInfo);
  // Logs the problem with the system state and sends the usage event.
  void reportEnableProblem(const platform::ScreenRef& screen, std::string_view reason,
                           const std::vector<std::string>& debugInfo);
  void showEnableFailureResponse(platform::AlertResponse response, const platform::ScreenRef& screen,
                                 const std::vector<std::string>& debugInfo);
  void handleIssueAlertResponse(platform::AlertResponse response, const platform::ScreenRef& screen,
                                const std::vector<std::string>& debugInfo);
  // Logs the request with the system state, then uploads the log; the result is shown on the screen.
  void sendDebugReport(const platform::ScreenRef& screen);
  void reportUploadFinished(const platform::ScreenRef& screen, ReportResult result);
  void showReportUploadResult(const platform::ScreenRef& screen, const ReportResult& result);
  void showReportResultAlert(const platform::ScreenRef& screen, std::string title, std::string text);

  // ---- Screen lock, arrangement changes and the auto-off timer ----
  static constexpr platform::Ticks kSettlePollInterval = std::chrono::milliseconds(100);
  static constexpr platform::Ticks kSettleSteadyTime = std::chrono::milliseconds(300);
  static constexpr platform::Ticks kSettleDeadline = std::chrono::seconds(5);
  static constexpr platform::Ticks kAutoTurnOffTick = std::chrono::seconds(1);

  void screenDidLock();
  void screenDidUnlock();
  // Arrangement changed: suspend and settle; unchanged: check the scaled tables are still there.
  void screenParametersChanged();
  void displayArrangementChanged();
  std::string makeDisplaySnapshot() const;
  // One poll of the wait for a still arrangement after an unlock or an arrangement change.
  void waitForDisplaysToSettle(std::string lastSnapshot, platform::Ticks steadySince,
                               platform::Ticks deadline, Generation generation);
  void startAutoTurnOffTimer();

  // ---- Brightness sync and indicator ----
  // Copies a level that moved on one boosted display to every other screen.
  void synchroniseBrightness();
  // Sets a boosted screen's level (only while two or more are boosted) and records it.
  void applySyncedBrightness(const platform::ScreenRef& screen, float level);
  // Dims a screen outside the boost through its transfer tables.
  void syncGammaBrightness(const platform::ScreenRef& screen, float level);
  // Shows the display's indicator for a moment, or fades it.
  void updateIndicator(DisplayId id);
  // The indicator view of a display's indicator window; null when it has none.
  std::shared_ptr<PopupBrightnessOverlayView_Quorrel> indicatorView(DisplayId id) const;

  // ---- Delayed steps ----
  // Runs `step` after the delay on the main loop unless the engine is gone or the generation
  // has moved on by then.
  void runLater(platform::Ticks delay, Generation generation, std::function<void(OrvaneMain&)> step);

  // ---- Eclipse ----
  // Created on first use (creating it stores "eclipseEnabled" = false).
  EclipseManager& eclipse();
  EclipseManager* eclipseIfCreated() const { return eclipse_.get(); }

  // ---- The bookkeeping ----
  // The HDR gates of the current enable, and its generation.
  const HdrGate& hdrGate() const { return hdrGate_; }
  Generation enableGeneration() const { return hdrGate_.generation(); }
  const std::set<DisplayId>& pendingHDRDisplayIDs() const { return hdrGate_.pending(); }
  const std::set<DisplayId>& readyHDRDisplayIDs() const { return hdrGate_.ready(); }
  const std::map<DisplayId, HdrGate::EdrStable>& edrStableSince() const { return hdrGate_.stableSince(); }
  const std::map<DisplayId, DisplayGammaState>& gammaStates() const { return gammaStates_; }
  const std::vector<platform::ScreenRef>& foundCompatibleDisplays() const { return foundCompatibleDisplays_; }
  const std::vector<OrvaneMonitor>& allDisplays() const { return allDisplays_; }
  const std::map<std::string, float>& lastDisplayBrightnesses() const { return lastDisplayBrightnesses_; }
  const std::map<DisplayId, platform::WindowRef>& quorrelUIWindows() const { return quorrelUIWindows_; }
  const std::map<DisplayId, std::shared_ptr<FloaterWindow>>& hdrVideoWindows() const {
    return hdrVideoWindows_;
  }
  const std::string& displaySnapshot() const { return displaySnapshot_; }
  const std::set<DisplayId>& displaysWithChangedTables() const { return displaysWithChangedTables_; }
  bool screenIsLocked() const { return screenIsLocked_; }
  bool restoreBrightnessOnNextActivation() const { return restoreBrightnessOnNextActivation_; }
  float screenBrightnessWhenScreenLocked() const { return screenBrightnessWhenScreenLocked_; }

  // Preference-bound settings, read from the standard store at every use.
  platform::PreferenceProperty<bool> autoTurnOffEnabledDefaults() const;
  platform::PreferenceProperty<std::int64_t> autoTurnOffAfterMinutesDefaults() const;
  platform::PreferenceProperty<double> orvaneEnabledAtTimestamp() const;
  platform::PreferenceProperty<bool> useWhiteFallback() const;
  UseDisplayTypesProperty useDisplayTypes() const;

  // EclipseManager::Engine: Eclipse stops the boost and sets the state without announcing it.
  void stopBoost() override { stopOrvane(); }
  void setStateQuietly(OrvaneState state) override { orvaneState_ = state; }

 private:
  void registerScreenLockObservers();
  void observeFromConstruction();
  // Puts every display's colour profile back; from then on no table is the engine's.
  void restoreColorSettings();
  void track(std::string_view event) const;
  void postStatusUpdated() const;
  void observeFallbackVideo(FloaterWindow& window);
  // The trigger window's video detached, then the window closed (the table keeps no entry).
  void closeTriggerWindow(FloaterWindow& window);
  float lastBrightness(DisplayId id) const;
  platform::Preferences& standardDefaults() const { return platform_.preferences.standard(); }

  platform::Platform platform_;
  EngineSeams seams_;

  OrvaneState orvaneState_ = OrvaneState::off;
  bool wantsOrvaneEnabled_ = false;
  std::vector<platform::ScreenRef> foundCompatibleDisplays_;
  std::vector<OrvaneMonitor> allDisplays_;
  std::map<std::string, float> lastDisplayBrightnesses_;
  std::map<DisplayId, DisplayGammaState> gammaStates_;
  HdrGate hdrGate_;
  std::string displaySnapshot_;
  // Whether a snapshot was ever taken: an empty one may also mean that no screen was there.
  bool displaySnapshotTaken_ = false;
  // Displays whose transfer tables the engine wrote (boosted or dimmed by the sync) since the
  // last colour restore.
  std::set<DisplayId> displaysWithChangedTables_;
  bool restoreBrightnessOnNextActivation_ = false;
  std::map<DisplayId, platform::WindowRef> quorrelUIWindows_;
  std::map<DisplayId, std::shared_ptr<PopupBrightnessOverlayView_Quorrel>> indicatorViews_;
  std::map<DisplayId, std::shared_ptr<FloaterWindow>> hdrVideoWindows_;
  bool screenIsLocked_ = false;
  float screenBrightnessWhenScreenLocked_ = 1.0f;

  bool observersRegistered_ = false;
  // On the notification centre: the menu's requests from construction, every request once registered.
  std::vector<platform::Observation> observations_;
  platform::Observation screenLockObservation_;
  platform::Observation accessibilityObservation_;
  std::unique_ptr<EclipseManager> eclipse_;
};

}  // namespace orvane

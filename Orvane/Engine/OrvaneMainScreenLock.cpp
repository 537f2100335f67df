// Keeping the boost in step with the displays: arrangement changes and the settle wait, the
// display snapshot, and the auto-off timer.
#include <algorithm>
#include <memory>
#include <vector>

#include "Orvane/Engine/EclipseManager.h"
#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Engine/TechnicalLog.h"

namespace orvane {

std::string OrvaneMain::makeDisplaySnapshot() const {
  std::vector<std::string> entries;
  for (const auto& screen : platform_.screens.screens()) {
    const auto id = screen->displayId();
    if (!id) continue;
    const platform::Rect f = screen->frame();
    entries.push_back(std::to_string(*id) + ":" + describe(f.x) + "," + describe(f.y) + "," +
                      describe(f.width) + "," + describe(f.height));
  }
  // Plain text order: stable whatever order the system lists the screens in.
  std::sort(entries.begin(), entries.end());
  std::string snapshot;
  for (const auto& entry : entries) {
    if (!snapshot.empty()) snapshot += '|';
    snapshot += entry;
  }
  return snapshot;
}

void OrvaneMain::screenParametersChanged() {
  std::string snapshot = makeDisplaySnapshot();
  // From no screen at all to some is a change too: only the very first snapshot is no news.
  const bool changed = displaySnapshotTaken_ && displaySnapshot_ != snapshot;
  if (changed) technicalLog("display arrangement changed", snapshot);
  displaySnapshot_ = std::move(snapshot);
  displaySnapshotTaken_ = true;

  if (changed && orvaneState_ == OrvaneState::eclipseMode) {
    eclipse().rebuild();
    return;
  }
  if (!wantsOrvaneEnabled_ || screenIsLocked_) return;
  if (changed) {
    displayArrangementChanged();
    return;
  }
  // Parameter notifications also come with nothing moved (full-screen apps send them often):
  // only make sure the scaled tables are still in place.
  if (orvaneState_ == OrvaneState::initialising || orvaneState_ == OrvaneState::on) checkGammaDrift();
}

void OrvaneMain::displayArrangementChanged() {
  if (!wantsOrvaneEnabled_ || screenIsLocked_) return;
  technicalLog("display arrangement changed, waiting for it to settle");
  suspendRuntime("display arrangement changed");
  orvaneState_ = OrvaneState::stabilizing;
  postStatusUpdated();

  const Generation generation = enableGeneration();
  const platform::Ticks now = platform_.clock.monotonic();
  waitForDisplaysToSettle(makeDisplaySnapshot(), now, now + kSettleDeadline, generation);
}

void OrvaneMain::waitForDisplaysToSettle(std::string lastSnapshot, platform::Ticks steadySince,
                                         platform::Ticks deadline, Generation generation) {
  if (!wantsOrvaneEnabled_ || screenIsLocked_ || generation != enableGeneration()) return;
  const platform::Ticks now = platform_.clock.monotonic();
  std::string snapshot = makeDisplaySnapshot();
  bool settled = false;
  if (snapshot == lastSnapshot) {
    settled = now - steadySince >= kSettleSteadyTime;
  } else {
    steadySince = now;
  }
  // An arrangement that never comes to rest must not keep the boost off for good.
  if (!settled && now >= deadline) settled = true;
  if (!settled) {
    runLater(kSettlePollInterval, generation,
             [snapshot = std::move(snapshot), steadySince, deadline, generation](OrvaneMain& engine) {
               engine.waitForDisplaysToSettle(snapshot, steadySince, deadline, generation);
             });
    return;
  }
  technicalLog("displays settled, starting Orvane again");
  enableBoost(false);
}

void OrvaneMain::startAutoTurnOffTimer() {
  if (!autoTurnOffEnabledDefaults().get()) return;
  // Each timer counts its own ticks and ends itself; the engine keeps no handle on it, so a
  // timer started by an earlier enable of the same run still stops the boost on time.
  auto ticks = std::make_shared<double>(0);
  std::weak_ptr<OrvaneMain> weak = weak_from_this();
  platform_.main.scheduleRepeating(
      kAutoTurnOffTick, platform::RunLoopMode::Default, [weak, ticks](platform::Timer& timer) {
        auto engine = weak.lock();
        if (!engine) {
          timer.invalidate();
          return;
        }
        const OrvaneState state = engine->orvaneState();
        if ((state == OrvaneState::off || state == OrvaneState::eclipseMode) && *ticks > 5) {
          timer.invalidate();
        }
        *ticks += 1;
        const auto minutes = engine->autoTurnOffAfterMinutesDefaults().get();
        if (*ticks >= static_cast<double>(minutes) * 60) {
          engine->stopOrvane();
          timer.invalidate();
        }
      });
  orvaneEnabledAtTimestamp().set(platform::secondsSince1970(platform_.clock.now()));
}

}  // namespace orvane

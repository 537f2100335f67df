/*
 * Drives the engine over a simulated Mac in virtual time to check the HDR gate: after an enable,
 * each selected display waits until its EDR value rises above 1.05 and holds for 2 s, and only
 * then is its gamma table scaled by 1 plus its headroom. Gates are polled every 250 ms, and a gate
 * still waiting at 12 s after the enable gives up with an alert for its display. Drift, removal,
 * deselection, lock and a second enable each end or restart gates in their own way. Each test
 * reads the outcome from untimed log lines, recorded gamma writes, the posted states and the
 * pending alerts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "EngineFixture.h"
#include "Orvane/Engine/CGError.h"

namespace orvane::testing {
namespace {

namespace names = notification_names;
using namespace std::chrono_literals;
using platform::DisplayId;
using platform::Ticks;

// Adds time and log helpers to the two-display fixture; the log is never cleared, so looped cases
// compare counts taken before and after each enable.
class GateTest : public EngineTest {
 protected:
  // Moves virtual time on to `t` after the enable (which runs at 0).
  void advanceTo(Ticks t) { mac->advance(t - mac->loop().monotonic()); }

  // The built-in panel alone.
  void onlyBuiltIn() {
    // runReady lets the engine handle the removal before the test enables, so no gate is ever
    // started for display 3.
    mac->displays().remove(3);
    mac->runReady();
  }

  // Counts untimed log lines, so a prefix matches whenever the line was written.
  std::size_t countLines(std::string_view prefix) const { return linesStartingWith(prefix).size(); }

  // The pointer points into the pending alert list, so it is valid only until that list changes;
  // it is null when no alert waits on the display.
  const sim::SimAlert* alertOn(DisplayId id) const {
    auto index = mac->alerts().pendingOn(id);
    return index ? &mac->alerts().pending()[*index] : nullptr;
  }
};

// The trigger windows present at 0, EDR rises at 0.5 s, and the 0.5 s poll opens the window, so
// 2.5 s is the first poll 2 s into it; at 2.25 s nothing is written yet.
TEST_F(GateTest, EnableReachesOnWithEveryDisplayScaledByItsFactor) {
  engine->requestEnable();
  // EDR rises half a second after the trigger windows present; the gates then hold it for 2 s.
  advanceTo(2250ms);
  EXPECT_EQ(engine->orvaneState(), OrvaneState::initialising);
  EXPECT_TRUE(mac->displays().gammaWrites().empty());

  advanceTo(2500ms);

  EXPECT_EQ(engine->orvaneState(), OrvaneState::on);
  EXPECT_EQ(engine->hdrGate().ready(), (std::set<DisplayId>{1, 3}));
  EXPECT_TRUE(engine->hdrGate().pending().empty());
  // Every status announced after construction is kept, here one initialising followed by three on.
  EXPECT_EQ(posted, (std::vector<OrvaneState>{OrvaneState::initialising, OrvaneState::on, OrvaneState::on,
                                              OrvaneState::on}));
  const auto identity = sim::identityTables(256);
  // Each factor is 1 plus the display's headroom: 1 + 0.45 = 1.45 for the built-in panel and 1 +
  // 0.65 = 1.65 for the Pro Display, as the log lines below show.
  for (const auto& [screen, factor] : {std::pair{builtIn, 1.45f}, std::pair{pro, 1.65f}}) {
    const auto id = *screen->displayId();
    SCOPED_TRACE(id);
    const auto writes = mac->displays().gammaWrites(id);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].tables, sim::scaledTables(identity, factor));
    EXPECT_EQ(screen->currentTables(), sim::scaledTables(identity, factor));
    EXPECT_FLOAT_EQ(engine->gammaStates().at(id).appliedFactor, factor);
  }
  // Written as computed: the top of the lifted table stands above 1.0.
  EXPECT_FLOAT_EQ(pro->currentTables().red.back(), 1.65f);
  EXPECT_TRUE(
      logHas("HDR gate start display 1 Built-in Retina Display edr current=1.000 potential=16.000 "
             "reference=0.000 headroom=0.450 requestedGamma=1.450"));
  EXPECT_TRUE(logHas("HDR gate holding display 3 Pro Display XDR current=3.200 headroom=0.650"));
  EXPECT_TRUE(logHas("gamma apply display=3 factor=1.65 samples=256 status=0"));
  EXPECT_TRUE(logHas("HDR gate ready display 3 Pro Display XDR current=3.200 headroom=0.650 gamma=1.650"));

  // The drift check a second later finds the tables in place, and the gates poll no more.
  mac->advance(1s);
  // From here on any gate line would be a poll that should have stopped.
  const auto gateLines = countLines("HDR gate");
  mac->advance(20s);
  EXPECT_EQ(countLines("ERROR"), 0u);
  EXPECT_EQ(countLines("HDR gate"), gateLines);
  // One write per display: the drift checks over the next 20 s read the tables but never rewrite
  // them.
  EXPECT_EQ(mac->displays().gammaWrites().size(), 2u);
}

// A flat 0.8 profile scaled by 1.65 gives 1.32 in every sample, so the write shows values above
// 1.0 reach the display as computed.
TEST_F(GateTest, ScaledSamplesAboveOneAreWrittenUnclamped) {
  onlyBuiltIn();
  // The re-added Pro Display takes id 3 again, and the preference then selects it alone.
  mac->addScreen(sim::ScreenSpec::proDisplayXdr());
  auto profile = sim::identityTables(256);
  for (auto* table : {&profile.red, &profile.green, &profile.blue}) table->assign(256, 0.8f);
  mac->screen(3)->setProfile(profile);
  mac->preferences().standard().set("useDisplayTypes", "Only External Displays");
  engine->requestEnable();
  mac->advance(3s);
  const auto written = mac->displays().gammaWrites(3).at(0).tables;
  EXPECT_FLOAT_EQ(written.green[100], 1.32f);
  EXPECT_EQ(written, sim::scaledTables(profile, 1.65f));
}

// The EDR value must be above 1.05 (strictly) and then hold: ready at the first poll at least
// 2.0 s after the poll that first saw it.
TEST_F(GateTest, ThresholdIsStrictAndReadinessLandsOnThePollTwoSecondsIntoTheWindow) {
  struct Case {
    double edr;
    bool lifted;
  };
  // 1.0 and exactly 1.05 never open a window; 1.0501 does, and since the value is forced before
  // the enable, the first poll at the start opens it and the poll at start + 2.0 s finds it
  // steady.
  for (const Case c : {Case{1.0, false}, Case{1.05, false}, Case{1.0501, true}}) {
    SCOPED_TRACE(c.edr);
    builtIn->forceEdr(c.edr);
    pro->forceEdr(c.edr);
    const std::size_t holdingBefore = countLines("HDR gate holding display 1");
    engine->requestEnable();
    const Ticks start = mac->loop().monotonic();

    advanceTo(start + 1750ms);
    EXPECT_EQ(engine->orvaneState(), OrvaneState::initialising);
    advanceTo(start + 2000ms);

    EXPECT_EQ(engine->hdrGate().ready().contains(1), c.lifted);
    EXPECT_EQ(engine->orvaneState(), c.lifted ? OrvaneState::on : OrvaneState::initialising);
    // Exactly one holding line per lifted case, none when the value never cleared the threshold.
    EXPECT_EQ(countLines("HDR gate holding display 1") - holdingBefore, c.lifted ? 1u : 0u);
  }
}

// Every step is measured against the value that opened the window, not the one before it.
TEST_F(GateTest, StabilityWindowKeepsMovesUpToFiveHundredthsAndRestartsBeyond) {
  struct Step {
    Ticks at;
    double edr;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::size_t holdingLines;
    Ticks readyAt;
  };
  // A forced value shows at the next 250 ms poll: a change at 900 ms is seen at 1000 ms, so a
  // window reopened there is steady at 3000 ms; a fall to 1.05 seen at 1000 ms empties it, the 1.5
  // set at 1400 ms reopens it at 1500 ms, and it is steady at 3500 ms.
  const Case cases[] = {
      {"steady", {{0ms, 1.5}}, 1, 2000ms},
      {"up by exactly 0.05", {{0ms, 1.5}, {900ms, 1.55}}, 1, 2000ms},
      {"down by exactly 0.05", {{0ms, 1.5}, {900ms, 1.45}}, 1, 2000ms},
      {"up by 0.0501", {{0ms, 1.5}, {900ms, 1.5501}}, 2, 3000ms},
      {"creeping away in small steps", {{0ms, 1.5}, {400ms, 1.54}, {900ms, 1.58}}, 2, 3000ms},
      {"dropping to 1.05 empties the window", {{0ms, 1.5}, {900ms, 1.05}, {1400ms, 1.5}}, 2, 3500ms},
  };
  onlyBuiltIn();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    builtIn->forceEdr(c.steps.front().edr);
    const std::size_t holdingBefore = countLines("HDR gate holding display 1");
    engine->requestEnable();
    const Ticks start = mac->loop().monotonic();
    for (const auto& step : c.steps) {
      advanceTo(start + step.at);
      builtIn->forceEdr(step.edr);
    }
    // One poll earlier the state must still be initialising, so the ready poll is pinned exactly.
    advanceTo(start + c.readyAt - 250ms);
    EXPECT_EQ(engine->orvaneState(), OrvaneState::initialising);
    advanceTo(start + c.readyAt);
    EXPECT_EQ(engine->orvaneState(), OrvaneState::on);
    EXPECT_EQ(countLines("HDR gate holding display 1") - holdingBefore, c.holdingLines);
  }
}

// The built-in panel stays at 1.0 while the Pro Display rises as usual; its gate's deadline is 12
// s after the enable.
TEST_F(GateTest, EdrThatNeverRisesTimesOutWithItsAlertWhileTheOtherDisplayGoesOn) {
  builtIn->forceEdr(1.0);
  engine->requestEnable();
  advanceTo(11750ms);
  EXPECT_TRUE(mac->alerts().pending().empty());
  EXPECT_EQ(engine->hdrGate().pending(), (std::set<DisplayId>{1}));
  EXPECT_EQ(engine->orvaneState(), OrvaneState::on);  // the Pro Display went on long ago
  // Cleared so that only what the timeout announces is checked below.
  posted.clear();

  advanceTo(12000ms);

  EXPECT_TRUE(
      logHas("ERROR HDR gate timeout display 1 Built-in Retina Display current=1.000 potential=16.000 "
             "headroom=0.450"));
  const auto* alert = alertOn(1);
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->alert.messageText, "Could not enable Orvane on\nBuilt-in Retina Display");
  EXPECT_EQ(alert->alert.informativeText,
            "HDR brightness did not become available, so Orvane left this display unchanged.");
  EXPECT_EQ(mac->alerts().pending().size(), 1u);
  // The timed-out display's HDR and UI windows are closed; the ready display keeps its HDR window.
  EXPECT_TRUE(liveWindows("orvane-hdr-1").empty());
  EXPECT_TRUE(liveWindows("orvane-ui-1").empty());
  EXPECT_EQ(liveWindows("orvane-hdr-3").size(), 1u);
  EXPECT_TRUE(engine->hdrGate().pending().empty());
  EXPECT_EQ(engine->hdrGate().ready(), (std::set<DisplayId>{3}));
  EXPECT_EQ(posted, std::vector<OrvaneState>{OrvaneState::on});
  EXPECT_TRUE(mac->displays().gammaWrites(1).empty());
  // The debug lines describe the windows as they were before they closed.
  EXPECT_NE(std::get<std::string>(analytics.lastProperties.at("debug")).find("Built-in Retina Display"),
            std::string::npos);

  // The gate is over, so no second alert follows.
  mac->advance(20s);
  EXPECT_EQ(mac->alerts().pending().size(), 1u);
}

// With its only display timed out the engine turns the boost off, yet still wants it enabled.
TEST_F(GateTest, OnlyDisplayTimingOutLeavesTheBoostOff) {
  onlyBuiltIn();
  builtIn->forceEdr(1.02);
  engine->requestEnable();
  mac->advance(12s);
  EXPECT_EQ(engine->orvaneState(), OrvaneState::off);
  EXPECT_EQ(posted.back(), OrvaneState::off);
  EXPECT_TRUE(engine->wantsOrvaneEnabled());
  ASSERT_NE(alertOn(1), nullptr);
}

// A table that is no neutral baseline is never scaled: the gate keeps trying until it gives up.
TEST_F(GateTest, InvalidBaselineIsRetriedAtEveryReadyPollAndEndsWithTheAlreadyChangedAlert) {
  // Builds three channels of n equal samples, used to make baselines that cannot be scaled.
  const auto tablesOf = [](std::size_t n, float value) {
    sim::TransferTables t;
    t.red.assign(n, value);
    t.green.assign(n, value);
    t.blue.assign(n, value);
    return t;
  };
  struct Case {
    const char* what;
    std::function<void()> spoil;
  };
  // Each case spoils the built-in baseline in another way: an unreadable table, too few samples, a
  // peak of zero, or a table already lifted.
  const Case cases[] = {
      {"read fails", [&] { builtIn->setGammaGetError(kCGErrorFailure); }},
      {"one sample", [&] { builtIn->setProfile(tablesOf(1, 0.5f)); }},
      {"peak 0", [&] { builtIn->setProfile(tablesOf(256, 0.0f)); }},
      {"already scaled", [&] { builtIn->setProfile(sim::scaledTables(sim::identityTables(256), 1.2f)); }},
  };
  onlyBuiltIn();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil();
    const auto missing = countLines("ERROR gamma baseline missing display=1");
    const auto noBaseline = countLines("ERROR No neutral gamma baseline for display 1");
    const auto notReady =
        countLines("ERROR HDR gate display 1 has EDR but its gamma table is not ready to scale");
    const auto alerts = mac->alerts().pending().size();

    engine->requestEnable();
    // The baseline is read once at the enable, which logs one missing-baseline line.
    EXPECT_EQ(countLines("ERROR gamma baseline missing display=1"), missing + 1);
    // EDR is up from 0.5 s, so every poll from 2.5 s to 12.0 s tries to scale.
    mac->advance(12s);

    // From 2.5 s to 12.0 s in 0.25 s steps is 38 intervals, so 39 polls each log both errors once.
    EXPECT_EQ(countLines("ERROR No neutral gamma baseline for display 1") - noBaseline, 39u);
    EXPECT_EQ(
        countLines("ERROR HDR gate display 1 has EDR but its gamma table is not ready to scale") - notReady,
        39u);
    EXPECT_TRUE(mac->displays().gammaWrites().empty());
    ASSERT_EQ(mac->alerts().pending().size(), alerts + 1);
    EXPECT_EQ(mac->alerts().pending().back().alert.informativeText,
              "HDR became available, but this display's gamma table was already changed. Orvane left the "
              "display unchanged.");
    EXPECT_EQ(engine->orvaneState(), OrvaneState::off);

    // Undoes the spoiling so the next case starts from a readable identity profile.
    builtIn->setGammaGetError(0);
    builtIn->setProfile(sim::identityTables(256));
  }
}

// A display that refuses the write is not lifted: it must not count as ready.
TEST_F(GateTest, RefusedTableWriteKeepsTheGateWaitingUntilItsTimeout) {
  // The table can be read but every write fails with status 1001.
  onlyBuiltIn();
  builtIn->setGammaSetError(kCGErrorIllegalArgument);
  engine->requestEnable();
  mac->advance(12s);

  // The same 39 polls each try to write 1.45 and fail, so the gate never counts the display as
  // ready.
  EXPECT_EQ(countLines("ERROR gamma apply display=1 factor=1.45 samples=256 status=1001"), 39u);
  EXPECT_EQ(countLines("ERROR HDR gate display 1 has EDR but its gamma table is not ready to scale"), 39u);
  EXPECT_FLOAT_EQ(engine->gammaStates().at(1).appliedFactor, 1.0f);
  EXPECT_EQ(std::count(posted.begin(), posted.end(), OrvaneState::on), 0);
  EXPECT_EQ(engine->orvaneState(), OrvaneState::off);
  ASSERT_NE(alertOn(1), nullptr);
  // A table that was never applied cannot drift.
  EXPECT_EQ(countLines("ERROR gamma drifted"), 0u);
}

// After the boost is on, another program's table replaces the lifted one; the rescale must start
// from the baseline stored at enable, not from that table.
TEST_F(GateTest, DriftOnTheOnlyReadyDisplayRescalesFromTheStoredBaseline) {
  onlyBuiltIn();
  engine->requestEnable();
  advanceTo(2500ms);
  ASSERT_EQ(engine->orvaneState(), OrvaneState::on);
  const auto lifted = builtIn->currentTables();
  // Another program puts a table of its own in place; it would pass as a neutral baseline.
  builtIn->replaceCurrent(sim::scaledTables(sim::identityTables(256), 0.5f));
  posted.clear();

  // The drift check runs 1 s after the display went ready at 2.5 s.
  advanceTo(3500ms);  // the drift check

  EXPECT_TRUE(logHas("ERROR gamma drifted on display 1 - waiting for EDR to settle"));
  EXPECT_EQ(engine->orvaneState(), OrvaneState::initialising);
  EXPECT_EQ(posted, std::vector<OrvaneState>{OrvaneState::initialising});
  EXPECT_EQ(engine->hdrGate().pending(), (std::set<DisplayId>{1}));
  EXPECT_TRUE(engine->hdrGate().ready().empty());
  EXPECT_EQ(countLines("HDR gate start display 1"), 2u);

  advanceTo(5250ms);
  EXPECT_EQ(engine->orvaneState(), OrvaneState::initialising);
  // EDR is already up when the gate restarts at 3.5 s, so its window opens at that poll and is
  // steady at 5.5 s.
  advanceTo(5500ms);  // 2 s of steady EDR after the restart

  EXPECT_EQ(engine->orvaneState(), OrvaneState::on);
  // The rewrite gives the same tables as the first lift, which shows the 0.5-scaled table was
  // ignored.
  EXPECT_EQ(builtIn->currentTables(), lifted);
  EXPECT_EQ(mac->displays().gammaWrites(1).size(), 2u);
  mac->advance(10s);
  EXPECT_EQ(countLines("ERROR gamma drifted"), 1u);
}

TEST_F(GateTest, GammaStillAppliedLooksAtOneSampleAQuarterUpTheTable) {
  onlyBuiltIn();
  struct Case {
    const char* what;
    std::size_t samples;
    std::size_t changedIndex;  // of the green channel; the others stay lifted
    float by;
    bool still;
  };
  // The sample checked is index samples / 4: 64 of 256 and 1 of 5; a move at 63 or 65 goes unseen,
  // as does a move under tolerance such as 0.02, while 0.05 counts as moved.
  const Case cases[] = {
      {"256 samples, index 64 moved", 256, 64, 0.05f, false},
      {"256 samples, index 64 within tolerance", 256, 64, 0.02f, true},
      {"256 samples, index 63 moved", 256, 63, 0.5f, true},
      {"256 samples, index 65 moved", 256, 65, 0.5f, true},
      {"5 samples, index 1 moved", 5, 1, 0.5f, false},
      {"3 samples: too short to judge", 3, 0, 0.5f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    builtIn->setGammaGetError(0);
    builtIn->setProfile(sim::identityTables(c.samples));
    // Puts the profile back in place so that the baseline read from it is neutral.
    mac->displays().restoreColorSyncSettings();
    auto state = readGammaBaseline(mac->displays(), 1).value();
    state.appliedFactor = 1.5f;
    auto current = sim::scaledTables(sim::identityTables(c.samples), 1.5f);
    current.green[c.changedIndex] += c.by;
    builtIn->replaceCurrent(current);
    EXPECT_EQ(gammaStillApplied(state, 1, mac->displays()), c.still);

    const std::map<DisplayId, DisplayGammaState> states{{1, state}};
    // Display 9 has no stored state and is left out of the drifted set.
    EXPECT_EQ(driftedDisplays({1, 9}, states, mac->displays()),
              c.still ? std::set<DisplayId>{} : std::set<DisplayId>{1});
    // From here the table cannot be read, and the check then reports it as still applied.
    builtIn->setGammaGetError(kCGErrorFailure);
    EXPECT_TRUE(gammaStillApplied(state, 1, mac->displays()));  // unreadable: left alone
  }
}

// A baseline just read has a factor that leaves the table unchanged, so no table on the display,
// even one scaled to 0.2, counts as drift.
TEST_F(GateTest, NeutralFactorNeverCountsAsDrifted) {
  onlyBuiltIn();
  auto state = readGammaBaseline(mac->displays(), 1).value();
  builtIn->replaceCurrent(sim::scaledTables(sim::identityTables(256), 0.2f));
  EXPECT_TRUE(driftedDisplays({1}, {{1, state}}, mac->displays()).empty());
}

TEST_F(GateTest, DisplayRemovedOrDeselectedDuringItsGateEndsItQuietly) {
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"removed", [this] { mac->displays().remove(3); }},
      {"deselected",
       [this] { mac->preferences().standard().set("useDisplayTypes", "Only MacBook Display"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The first case removed display 3, so the second adds it again, and the preference is cleared
    // so both displays are selected before each enable.
    if (!mac->screen(3)) pro = mac->addProDisplayXdr();
    mac->preferences().standard().remove("useDisplayTypes");
    engine->requestEnable();
    const Ticks start = mac->loop().monotonic();
    const std::size_t lines = countLines("HDR gate display 3 disconnected or no longer selected");
    // The change at 1.1 s is noticed by the 1.25 s poll, which ends display 3's gate and closes
    // its windows without an alert.
    advanceTo(start + 1100ms);
    c.act();
    advanceTo(start + 1250ms);

    EXPECT_EQ(countLines("HDR gate display 3 disconnected or no longer selected") - lines, 1u);
    EXPECT_EQ(engine->hdrGate().pending(), (std::set<DisplayId>{1}));
    EXPECT_FALSE(engine->hdrVideoWindows().contains(3));
    EXPECT_FALSE(engine->quorrelUIWindows().contains(3));
    advanceTo(start + 13s);
    EXPECT_EQ(engine->orvaneState(), OrvaneState::on);
    EXPECT_EQ(engine->hdrGate().ready(), (std::set<DisplayId>{1}));
    EXPECT_TRUE(mac->alerts().pending().empty());
  }
}

// Locking at 1 s, during the gate, stops its polls without a timeout, alert or write, and leaves
// no task on the loop.
TEST_F(GateTest, LockDuringTheGateEndsItsPollsSilently) {
  engine->requestEnable();
  advanceTo(1000ms);
  const auto gateLines = countLines("HDR gate");
  lockScreen();
  mac->advance(15s);
  EXPECT_EQ(engine->orvaneState(), OrvaneState::stabilizing);
  EXPECT_EQ(countLines("HDR gate"), gateLines);
  EXPECT_TRUE(mac->displays().gammaWrites().empty());
  EXPECT_TRUE(mac->alerts().pending().empty());
  EXPECT_EQ(mac->loop().pendingTaskCount(), 0u);
}

// Both displays are forced to 3.2, so each gate opens its window at its first poll.
TEST_F(GateTest, NewEnableDuringTheGateStartsItsWindowAfresh) {
  builtIn->forceEdr(3.2);
  pro->forceEdr(3.2);
  engine->requestEnable();  // the first gates would be ready at 2.0 s
  advanceTo(1100ms);
  // The restart at 1.1 s voids the first gates and opens new windows at once, so they are steady
  // at 3.1 s rather than 2.0 s.
  post(names::restartOrvane);

  advanceTo(3000ms);
  EXPECT_EQ(engine->orvaneState(), OrvaneState::initialising);
  EXPECT_TRUE(mac->displays().gammaWrites().empty());
  advanceTo(3100ms);
  EXPECT_EQ(engine->orvaneState(), OrvaneState::on);
  EXPECT_EQ(countLines("HDR gate ready display"), 2u);
  EXPECT_EQ(countLines("HDR gate start display 1"), 2u);
}

}  // namespace
}  // namespace orvane::testing

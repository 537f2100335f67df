/*
 * Tests the engine's handling of display-arrangement changes, of a lock during a settle wait, and
 * of the auto-off timer, on the simulated Mac from EngineFixture. Each screen-parameter change is
 * compared with a text snapshot of screen IDs and frames. A real change while boosted suspends
 * into stabilizing, then polls at 0.1 s steps until the arrangement has held still long enough or
 * the 5 s deadline is reached, and enables again on what remains. The auto-off tests set two
 * preferences before enabling and count stop-request log lines.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "EngineFixture.h"
#include "Orvane/Engine/EclipseManager.h"

namespace orvane::testing {
namespace {

namespace names = notification_names;
using namespace std::chrono_literals;
using platform::DisplayId;

// The engine with the application's relay of screen-parameter changes: the request, then the
// direct brightness pass.
class ArrangementTest : public EngineTest {
 protected:
  // The relay lives as long as this Observation. Resetting it stops further notifications, so
  // later moves are seen only by the engine's polls.
  ArrangementTest() { relay = relayScreenChanges(); }

  void boostBoth() {
    boostThroughTheGates();
    posted.clear();
  }
  // One "displays settled" line is written per finished settle wait.
  std::size_t settledLines() const { return linesStartingWith("displays settled").size(); }

  platform::Observation relay;
};

// The entries are sorted as text, so "10:" comes before "1:" because '0' sorts before ':'. A
// screen without an ID is left out, and each coordinate keeps its fraction or shows at least one
// decimal.
TEST_F(ArrangementTest, SnapshotListsScreensWithAnIdInTextOrder) {
  mac->displays().setFrame(3, {1512, 0, 2560, 1440});
  EXPECT_EQ(engine->makeDisplaySnapshot(), "1:0.0,0.0,1512.0,982.0|3:1512.0,0.0,2560.0,1440.0");

  mac->addScreen(sim::ScreenSpec::ordinary(10, "Left", {-1920, -1080, 1920, 1080}));
  mac->addScreen(sim::ScreenSpec::ordinary(9, "Top", {0, 982.5, 1280.25, 720}));
  auto noId = sim::ScreenSpec::ordinary(0, "No number", {5000, 0, 800, 600});
  noId.displayId.reset();
  mac->addScreen(noId);
  EXPECT_EQ(engine->makeDisplaySnapshot(),
            "10:-1920.0,-1080.0,1920.0,1080.0|1:0.0,0.0,1512.0,982.0|3:1512.0,0.0,2560.0,1440.0|"
            "9:0.0,982.5,1280.25,720.0");
}

// The first change before any enable only stores the new snapshot. It logs no change and posts
// nothing.
TEST_F(ArrangementTest, FirstParameterChangeBeforeAnyEnableOnlyStoresTheSnapshot) {
  engine->registerObservers();
  mac->displays().moveTo(3, {0, 982});
  mac->runReady();
  EXPECT_EQ(engine->displaySnapshot(), "1:0.0,0.0,1512.0,982.0|3:0.0,982.0,3008.0,1692.0");
  EXPECT_TRUE(linesStartingWith("display arrangement changed").empty());
  EXPECT_TRUE(posted.empty());
}

// Display 3 is unplugged while both displays are boosted. The engine suspends, waits for the
// arrangement to settle and then enables on display 1 alone.
TEST_F(ArrangementTest, UnplugWhileBoostedSuspendsThenEnablesOnTheRestOnceSettled) {
  boostBoth();
  mac->displays().remove(3);
  mac->runReady();

  EXPECT_EQ(posted, (std::vector<OrvaneState>{OrvaneState::off, OrvaneState::stabilizing}));
  EXPECT_TRUE(logHas("display arrangement changed 1:0.0,0.0,1512.0,982.0"));
  EXPECT_TRUE(logHas("display arrangement changed, waiting for it to settle"));
  EXPECT_TRUE(logHas("orvane runtime suspended: display arrangement changed"));
  EXPECT_TRUE(liveWindows("orvane-").empty());

  // Polls at 0.1 s steps; the fourth (0.3 s after the wait began) finds it steady long enough.
  mac->advance(299ms);
  EXPECT_EQ(settledLines(), 0u);
  EXPECT_EQ(engine->orvaneState(), OrvaneState::stabilizing);
  mac->advance(1ms);
  EXPECT_EQ(settledLines(), 1u);
  EXPECT_EQ(engine->orvaneState(), OrvaneState::initialising);
  // Only display 1 is left to gate, with one trigger window and a stored count of 1.
  EXPECT_EQ(engine->hdrGate().pending(), (std::set<DisplayId>{1}));
  EXPECT_EQ(liveWindows("orvane-hdr-").size(), 1u);
  EXPECT_EQ(storedScreenCount(), 1);
}

// The frames keep changing throughout the wait, so no poll finds them steady. The settle happens
// at the poll on the 5 s deadline instead.
TEST_F(ArrangementTest, AnArrangementThatKeepsChangingEnablesAtTheDeadline) {
  boostBoth();
  mac->displays().moveTo(3, {1512, 1});
  mac->runReady();  // the wait begins now
  ASSERT_EQ(engine->orvaneState(), OrvaneState::stabilizing);
  // From here the frames differ at every poll without further notifications.
  relay.reset();
  for (int step = 1; step <= 120; ++step) {
    // The moves land at 50 ms steps up to 6 s, past the deadline, and each shifts the display down
    // by one more point.
    mac->displays().after(std::chrono::milliseconds(50 * step), [step](sim::SimDisplays& d) {
      d.moveTo(3, {1512, 1.0 + step});
    });
  }
  mac->advance(4999ms);
  EXPECT_EQ(settledLines(), 0u);
  mac->advance(1ms);  // the poll at the deadline
  EXPECT_EQ(settledLines(), 1u);
  EXPECT_EQ(engine->orvaneState(), OrvaneState::initialising);
}

// Fifty notifications arrive with nothing moved. Each snapshot matches the stored one, so the
// boost never suspends.
TEST_F(ArrangementTest, ABurstOfParameterNotificationsWithNothingMovedNeverSuspends) {
  boostBoth();
  for (int i = 0; i < 50; ++i) {
    post(names::applicationDidChangeScreenParameters);
    mac->advance(200ms);
  }
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(engine->orvaneState(), OrvaneState::on);
  EXPECT_TRUE(linesStartingWith("orvane runtime suspended").empty());
  EXPECT_EQ(liveWindows("orvane-hdr-").size(), 2u);
}

// In Eclipse mode an unplug only rebuilds the overlays, now one. No settle wait runs, even after 6
// s, and no trigger window opens.
TEST_F(ArrangementTest, ChangeInEclipseModeRebuildsTheOverlaysAndLeavesTheBoostOff) {
  boostBoth();
  post(names::clickedEclipseInMenuBar);
  engine->requestEnable();  // the wish alone; Eclipse is turned on again below
  post(names::clickedEclipseInMenuBar);
  ASSERT_EQ(engine->orvaneState(), OrvaneState::eclipseMode);
  mac->displays().remove(3);
  mac->runReady();
  mac->advance(6s);

  EXPECT_EQ(engine->orvaneState(), OrvaneState::eclipseMode);
  EXPECT_EQ(engine->eclipse().eclipseWindows().size(), 1u);
  EXPECT_TRUE(liveWindows("orvane-hdr-").empty());
  EXPECT_EQ(settledLines(), 0u);
}

// A lock during the settle wait ends it, and nothing settles in the next 6 s. The unlock starts a
// fresh wait that settles 300 ms later.
TEST_F(ArrangementTest, LockDuringTheSettleWaitEndsItAndTheUnlockStartsANewOne) {
  boostBoth();
  mac->displays().remove(3);
  mac->runReady();
  lockScreen();
  mac->advance(6s);
  EXPECT_EQ(settledLines(), 0u);
  EXPECT_EQ(engine->orvaneState(), OrvaneState::stabilizing);

  posted.clear();
  mac->unlock();
  mac->runReady();
  EXPECT_EQ(posted, (std::vector<OrvaneState>{OrvaneState::off, OrvaneState::stabilizing}));
  mac->advance(300ms);
  EXPECT_EQ(settledLines(), 1u);
  EXPECT_EQ(engine->orvaneState(), OrvaneState::initialising);
  // The main screen's level at lock is put back by that enable.
  EXPECT_FLOAT_EQ(builtIn->brightnessLevel(), 0.8f);
}

// Without the wish, the unlock only clears the lock flag. It posts nothing and starts no enable.
TEST_F(ArrangementTest, UnlockWithoutTheWishOnlyClearsTheLock) {
  lockScreen();
  mac->unlock();
  mac->runReady();
  mac->advance(6s);
  EXPECT_FALSE(engine->screenIsLocked());
  EXPECT_TRUE(posted.empty());
  EXPECT_TRUE(linesStartingWith("orvane enable begin").empty());
}

// ---- Auto-off timer ----

class AutoOffTest : public EngineTest {
 protected:
  // The preferences are set before requestEnable so that this enable starts a timer.
  // markPendingReady then brings the boost to on.
  void enableWith(std::int64_t minutes) {
    mac->preferences().standard().set("autoTurnOffEnabled", true);
    mac->preferences().standard().set("autoTurnOffAfterMinutes", minutes);
    engine->requestEnable();
    markPendingReady();
  }
  // The auto-off ends a run through a stop request, so each one leaves a stop line.
  std::size_t stops() const { return linesStartingWith("orvane stop requested").size(); }
  // Live auto-off timers: every live trigger window runs one render timer besides.
  std::size_t timers() const { return mac->loop().liveTimerCount() - liveWindows("orvane-hdr-").size(); }
};

// With 1 minute the stop lands at 60 s, and with 0 it lands at the 1 s tick. Both are checked one
// millisecond before and at the moment.
TEST_F(AutoOffTest, StopsTheBoostAtItsTickCount) {
  struct Case {
    std::int64_t minutes;
    std::chrono::seconds stopAt;
  };
  for (const Case c : {Case{1, 60s}, Case{0, 1s}}) {
    SCOPED_TRACE(c.minutes);
    mac->advance(10s);  // idle timers of the previous case end
    const std::size_t before = stops();
    enableWith(c.minutes);
    // The enable stores its start as seconds since 1970, read from the simulated clock.
    EXPECT_DOUBLE_EQ(mac->preferences().standard().doubleValue("orvaneEnabledAtTimestamp"),
                     platform::secondsSince1970(mac->loop().now()));
    mac->advance(c.stopAt - 1ms);
    EXPECT_EQ(engine->orvaneState(), OrvaneState::on);
    mac->advance(1ms);
    EXPECT_EQ(engine->orvaneState(), OrvaneState::off);
    EXPECT_FALSE(engine->wantsOrvaneEnabled());
    EXPECT_EQ(stops(), before + 1);
  }
}

// Without the setting the enable starts no timer and stores no timestamp.
TEST_F(AutoOffTest, WithoutTheSettingNoTimerStarts) {
  engine->requestEnable();
  EXPECT_EQ(timers(), 0u);
  EXPECT_FALSE(mac->preferences().standard().object("orvaneEnabledAtTimestamp").has_value());
}

// A timer whose boost was disabled ends on its own without sending a stop. After a 180 s run it is
// gone 1 s after the disable. After a 2 s run it is still alive 4 s after the disable and gone 1 s
// later.
TEST_F(AutoOffTest, ATimerWhoseBoostWentOffEndsAtItsFirstTickPastFive) {
  enableWith(20);
  mac->advance(180s);
  const std::size_t before = stops();
  engine->disableOrvane();
  mac->advance(1s);
  EXPECT_EQ(timers(), 0u);

  enableWith(20);
  mac->advance(2s);
  engine->disableOrvane();
  mac->advance(4s);  // five ticks so far
  EXPECT_EQ(timers(), 1u);
  mac->advance(1s);
  EXPECT_EQ(timers(), 0u);
  EXPECT_EQ(stops(), before);
}

// The restart adds a second timer. The first still stops the run 60 s after its own enable. The
// second then finds the boost off and ends without a second stop.
TEST_F(AutoOffTest, EveryEnableAddsATimerAndTheFirstStopsTheRun) {
  enableWith(1);
  mac->advance(30s);
  post(names::restartOrvane);
  markPendingReady();
  EXPECT_EQ(timers(), 2u);
  mac->advance(30s);  // 60 s after the first enable
  EXPECT_EQ(engine->orvaneState(), OrvaneState::off);
  EXPECT_EQ(stops(), 1u);
  mac->advance(1s);  // the second timer finds the boost off and ends
  EXPECT_EQ(timers(), 0u);
  EXPECT_EQ(stops(), 1u);
}

}  // namespace
}  // namespace orvane::testing

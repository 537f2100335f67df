// The whole engine on the simulated Mac: real gates, real gamma writes, the application's relay of
// screen-parameter changes.
#include <gtest/gtest.h>

#include <chrono>

#include "EngineFixture.h"
#include "Orvane/Engine/PopupBrightnessOverlayView_Quorrel.h"

namespace orvane::testing {
namespace {

namespace names = notification_names;
using namespace std::chrono_literals;
using platform::DisplayId;

// Runs the engine with relayScreenChanges active, so screen-parameter changes on the simulated Mac
// reach the engine the way the application forwards them.
class EndToEndTest : public EngineTest {
 protected:
  // The relay is held in a member so it lasts as long as the test.
  EndToEndTest() { relay = relayScreenChanges(); }

  // The display's current tables are its profile's times the factor.
  bool scaledBy(const sim::SimScreenRef& screen, float factor) const {
    // Compares the whole table set with the profile tables scaled by factor, e.g. 1.45 for the
    // built-in panel and 1.65 for the Pro Display after a boost.
    return screen->currentTables() == sim::scaledTables(screen->profileTables(), factor);
  }
  void boostBoth() {
    engine->requestEnable();
    // 3 s of simulated time opens both gates; the assertions fix the factor each display is
    // boosted by.
    mac->advance(3s);
    ASSERT_EQ(engine->orvaneState(), OrvaneState::on);
    ASSERT_TRUE(scaledBy(builtIn, 1.45f));
    ASSERT_TRUE(scaledBy(pro, 1.65f));
  }

  platform::Observation relay;
};

TEST_F(EndToEndTest, UnpluggingOneOfTwoBoostedDisplaysBoostsTheOtherAgainOnceSettled) {
  boostBoth();
  auto unplugged = pro;
  mac->displays().remove(3);
  mac->runReady();
  // Removing a boosted screen puts the engine into stabilizing with every orvane- window closed;
  // 300 ms later it has settled and starts initialising for the remaining screen.
  EXPECT_EQ(engine->orvaneState(), OrvaneState::stabilizing);
  EXPECT_TRUE(neutral(builtIn));
  EXPECT_TRUE(liveWindows("orvane-").empty());

  mac->advance(300ms);  // settled
  EXPECT_EQ(engine->orvaneState(), OrvaneState::initialising);
  mac->advance(3s);  // the built-in panel's gate
  EXPECT_EQ(engine->orvaneState(), OrvaneState::on);
  EXPECT_EQ(engine->hdrGate().ready(), (std::set<DisplayId>{1}));
  EXPECT_TRUE(scaledBy(builtIn, 1.45f));
  EXPECT_EQ(liveWindows("orvane-hdr-").size(), 1u);
  // The stored screen list now holds only the built-in panel.
  EXPECT_EQ(storedScreenCount(), 1);
  EXPECT_TRUE(mac->alerts().shown().empty());
}

TEST_F(EndToEndTest, LockAndUnlockWithTheBoostWantedComeBackBoosted) {
  boostBoth();
  lockScreen();
  EXPECT_EQ(engine->orvaneState(), OrvaneState::stabilizing);
  EXPECT_TRUE(neutral(builtIn));
  EXPECT_TRUE(neutral(pro));
  mac->advance(60s);  // nothing happens while locked
  EXPECT_EQ(engine->orvaneState(), OrvaneState::stabilizing);

  // Unlocking takes the same settle-then-initialise path as an unplug: 300 ms to settle, then the
  // 3 s gate.
  mac->unlock();
  mac->advance(300ms);
  EXPECT_EQ(engine->orvaneState(), OrvaneState::initialising);
  mac->advance(3s);
  EXPECT_EQ(engine->orvaneState(), OrvaneState::on);
  EXPECT_TRUE(scaledBy(builtIn, 1.45f));
  EXPECT_TRUE(scaledBy(pro, 1.65f));
  EXPECT_TRUE(engine->wantsOrvaneEnabled());
}

TEST_F(EndToEndTest, AutoOffStopsTheBoostAfterTheChosenMinutes) {
  mac->preferences().standard().set("autoTurnOffEnabled", true);
  // Auto-off counts from the enable: boostBoth already used 3 s, so 117 s remain to the 2-minute
  // mark.
  mac->preferences().standard().set("autoTurnOffAfterMinutes", 2);
  boostBoth();
  mac->advance(117s - 1ms);  // 2 minutes less a millisecond after the enable
  EXPECT_EQ(engine->orvaneState(), OrvaneState::on);
  mac->advance(1ms);
  EXPECT_EQ(engine->orvaneState(), OrvaneState::off);
  EXPECT_FALSE(engine->wantsOrvaneEnabled());
  EXPECT_TRUE(neutral(builtIn));
  EXPECT_TRUE(neutral(pro));
  EXPECT_TRUE(liveWindows("orvane-").empty());
  mac->advance(10s);
  // No timer is left running once auto-off has fired.
  EXPECT_EQ(mac->loop().liveTimerCount(), 0u);
}

TEST_F(EndToEndTest, BrightnessKeysWhileBoostedShowTheIndicatorAndKeepDisplaysInStep) {
  mac->preferences().standard().set("syncBrightness", true);
  builtIn->setBrightnessLevel(1.0f);
  pro->setBrightnessLevel(1.0f);
  boostBoth();
  // Moves the built-in panel's level and posts a brightness change with direction -1, as a key
  // press would.
  auto keys = [&](float level) {
    builtIn->setBrightnessLevel(level);
    mac->center().post(std::string(names::systemBrightnessChanged), {},
                       {{std::string(names::directionKey), std::int64_t{-1}}});
  };
  const auto indicator = engine->indicatorView(1)->view();

  keys(0.9f);
  // With syncBrightness on, the Pro Display follows the built-in level at once.
  EXPECT_FLOAT_EQ(pro->brightnessLevel(), 0.9f);
  EXPECT_EQ(indicator->alpha(), 1);
  mac->advance(500ms);
  keys(0.8f);
  EXPECT_FLOAT_EQ(pro->brightnessLevel(), 0.8f);
  // The second change restarts the indicator's delay: 999 ms after it, the indicator is still
  // fully shown.
  mac->advance(999ms);
  EXPECT_EQ(indicator->alpha(), 1);
  mac->advance(1ms);
  EXPECT_EQ(indicator->alpha(), 0);  // fading from 1.0 s after the last change
  // The Pro Display's indicator also reads 0 at this point.
  EXPECT_EQ(engine->indicatorView(3)->view()->alpha(), 0);
  // The boost itself is untouched by brightness changes.
  EXPECT_TRUE(scaledBy(builtIn, 1.45f));
  EXPECT_TRUE(scaledBy(pro, 1.65f));
}

TEST_F(EndToEndTest, QuitRestoresEveryDisplaysColourSettings) {
  boostBoth();
  mac->center().post(std::string(names::stopOrvane));  // what termination posts
  EXPECT_EQ(engine->orvaneState(), OrvaneState::off);
  EXPECT_TRUE(neutral(builtIn));
  EXPECT_TRUE(neutral(pro));
  EXPECT_TRUE(liveWindows("orvane-").empty());
  mac->advance(20s);  // no stale step brings anything back
  EXPECT_TRUE(neutral(builtIn));
  EXPECT_TRUE(mac->windows().liveWindows().empty());
}

TEST_F(EndToEndTest, SpuriousParameterNotificationsWithAnUnchangedArrangementNeverSuspend) {
  boostBoth();
  // Gamma writes so far; any rewrite caused by the notifications below would raise this count.
  const std::size_t writes = mac->displays().gammaWrites().size();
  posted.clear();
  // A full-screen application: parameter notifications five times a second for a minute.
  for (int i = 0; i < 300; ++i) {
    post(names::applicationDidChangeScreenParameters);
    // Each round also sends a brightness change: 300 rounds over 60 s of simulated time.
    engine->handleBrightnessChange();
    mac->advance(200ms);
  }
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(engine->orvaneState(), OrvaneState::on);
  EXPECT_TRUE(linesStartingWith("orvane runtime suspended").empty());
  EXPECT_EQ(mac->displays().gammaWrites().size(), writes);
  EXPECT_TRUE(scaledBy(builtIn, 1.45f));
  EXPECT_TRUE(scaledBy(pro, 1.65f));
}

TEST_F(EndToEndTest, ARePluggedDisplayStartsUnseenAndDoesNotUndoTheUsersLevel) {
  mac->preferences().standard().set("syncBrightness", true);
  builtIn->setBrightnessLevel(1.0f);
  pro->setBrightnessLevel(1.0f);
  boostBoth();
  mac->displays().remove(3);
  mac->advance(4s);  // settled, and the built-in panel boosted alone
  ASSERT_EQ(engine->hdrGate().ready(), (std::set<DisplayId>{1}));
  EXPECT_FALSE(engine->lastDisplayBrightnesses().contains("3"));  // gone: no reading

  // pro now refers to a freshly added simulated Pro Display with id 3.
  pro = mac->addProDisplayXdr();
  pro->setBrightnessLevel(1.0f);
  mac->advance(4s);
  ASSERT_EQ(engine->hdrGate().ready(), (std::set<DisplayId>{1, 3}));

  builtIn->setBrightnessLevel(0.9f);
  // The new Pro Display follows the built-in panel to 0.9, and no brightness change is logged for
  // display 3.
  post(names::systemBrightnessChanged);

  EXPECT_FLOAT_EQ(builtIn->brightnessLevel(), 0.9f);
  EXPECT_FLOAT_EQ(pro->brightnessLevel(), 0.9f);
  EXPECT_TRUE(linesStartingWith("brightness changed display=3").empty());
}

TEST_F(EndToEndTest, AfterEveryScreenWasGoneAPlugBoostsAgainAndTheToggleStillDisables) {
  boostBoth();
  mac->displays().remove(3);
  mac->advance(4s);
  mac->displays().remove(1);
  mac->advance(1s);  // settled on no screen at all
  ASSERT_EQ(engine->orvaneState(), OrvaneState::off);
  // Losing every screen turns the boost off but keeps it wanted, so the next plug boosts again.
  ASSERT_TRUE(engine->wantsOrvaneEnabled());

  builtIn = mac->addBuiltInXdr();
  mac->advance(4s);

  EXPECT_EQ(engine->orvaneState(), OrvaneState::on);
  EXPECT_TRUE(scaledBy(builtIn, 1.45f));
  // The menu-bar toggle still disables after the replug.
  post(names::clickedToggleInMenuBar);
  EXPECT_FALSE(engine->wantsOrvaneEnabled());
  EXPECT_EQ(engine->orvaneState(), OrvaneState::off);
  EXPECT_TRUE(neutral(builtIn));
}

TEST_F(EndToEndTest, ABoostEndingInAGateTimeoutLeavesNoTableChanged) {
  // The built-in panel is boosted; the Pro Display stays outside and follows it by its tables.
  mac->preferences().standard().set("useDisplayTypes", "Only MacBook Display");
  mac->preferences().standard().set("syncBrightness", true);
  engine->requestEnable();
  mac->advance(3s);
  ASSERT_EQ(engine->orvaneState(), OrvaneState::on);
  builtIn->setBrightnessLevel(0.5f);
  post(names::systemBrightnessChanged);
  // The Pro Display stays outside the boost and follows at 0.5 by having its tables scaled.
  ASSERT_TRUE(scaledBy(pro, 0.5f));

  // Another program replaces the panel's tables and its extended range is gone for good.
  builtIn->replaceCurrent(builtIn->profileTables());
  builtIn->forceEdr(1.0);
  post(names::applicationDidChangeScreenParameters);  // the drift check restarts the gate
  // 13 s covers the gate's timeout, after which the boost ends with a single alert and both
  // displays back to neutral.
  mac->advance(13s);

  EXPECT_EQ(engine->orvaneState(), OrvaneState::off);
  EXPECT_EQ(mac->alerts().shown().size(), 1u);
  EXPECT_TRUE(neutral(pro));
  EXPECT_TRUE(neutral(builtIn));
  EXPECT_TRUE(logHas("orvane boost ended with no display ready, restoring colour settings"));

  const int restores = mac->displays().restoreCount();
  post(names::stopOrvane);  // quitting
  EXPECT_EQ(mac->displays().restoreCount(), restores);  // nothing left to restore
  EXPECT_TRUE(neutral(pro));
  // Across the timeout and the quit, only one stop request is logged, and it was made in state
  // off.
  EXPECT_EQ(linesStartingWith("orvane stop requested"),
            std::vector<std::string>{"orvane stop requested state=off"});
}

}  // namespace
}  // namespace orvane::testing

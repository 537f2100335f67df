/*
 * Tests how the engine follows brightness changes. A posted system brightness notification makes
 * it read each boosted display's level and record it. Moves past a threshold are reported through
 * a notification that carries the new level, in display-id order. With the sync preference on, a
 * large enough move is copied as a brightness write to the boosted displays and as scaled gamma
 * tables to the screens outside the boost. On a boosted display that moved to a bright enough
 * level, a blue indicator circle shows, then fades over 800 ms once a second passes without a
 * change. The fixture adds an ordinary monitor, sets both XDR screens to 0.9 and collects every
 * reported level; boost() enables and records the levels, and userSets() sets a level and then
 * posts the notification.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "EngineFixture.h"
#include "Orvane/Engine/PopupBrightnessOverlayView_Quorrel.h"

namespace orvane::testing {
namespace {

namespace names = notification_names;
using namespace std::chrono_literals;
using platform::DisplayId;

// Both XDR displays at 0.9 and an ordinary monitor (display 7) beside them; every
// "regularBrightnessUpdated" is kept with its level.
class BrightnessTest : public EngineTest {
 protected:
  BrightnessTest() {
    // Display 7 is an ordinary screen, so the HDR gate never readies it; tests use it to see what
    // happens to a display outside the boost.
    plain = mac->addScreen(sim::ScreenSpec::ordinary(7, "Plain", {4520, 0, 1920, 1080}));
    builtIn->setBrightnessLevel(0.9f);
    pro->setBrightnessLevel(0.9f);
    // The observation is kept in a member so the observer lasts as long as the fixture.
    updatesObservation = mac->center().addObserver(
        names::regularBrightnessUpdated, [this](const platform::Notification& note) {
          // at() throws when the level key is missing and std::get throws unless the value holds a
          // float, so a malformed notification fails the test instead of being skipped.
          const auto& value = note.userInfo.at(std::string(names::brightnessKey));
          updates.push_back(std::get<float>(value));
        });
  }

  // Enables and lets the real gates scale both displays; the first pass records their levels.
  void boost() {
    engine->requestEnable();
    // Three simulated seconds let both gates become ready before the asserts below.
    mac->advance(3s);
    ASSERT_EQ(engine->orvaneState(), OrvaneState::on);
    ASSERT_EQ(engine->hdrGate().ready(), (std::set<DisplayId>{1, 3}));
    // This pass records 0.9 for displays 1 and 3, so later moves are measured from 0.9 rather than
    // from the unseen default of 1.0. Clearing the updates and the trace afterwards leaves only
    // the test's own effects.
    engine->handleBrightnessChange();
    updates.clear();
    mac->trace().clear();
    // Baseline so a test can count just the gamma writes its own change causes on the monitor.
    plainWritesBefore = mac->displays().gammaWrites(7).size();
  }
  void userSets(const sim::SimScreenRef& screen, float level) {
    // The level is set before the post so the engine reads the new value when the notification
    // arrives.
    screen->setBrightnessLevel(level);
    mac->center().post(std::string(names::systemBrightnessChanged), {},
                       {{std::string(names::directionKey), std::int64_t{-1}}});
  }
  // Lines read "brightness.set <display> <level to three decimals>", one per brightness write.
  std::vector<std::string> brightnessSets() const { return mac->trace().withPrefix("brightness.set"); }
  std::shared_ptr<sim::SimView> indicator(DisplayId id) const {
    // Indicator views come from the engine as platform views; the cast exposes the simulator's
    // alpha, frame and animation records.
    return std::dynamic_pointer_cast<sim::SimView>(engine->indicatorView(id)->view());
  }
  std::shared_ptr<sim::SimView> circle(DisplayId id) const {
    return std::dynamic_pointer_cast<sim::SimView>(engine->indicatorView(id)->blueBackgroundView());
  }

  sim::SimScreenRef plain;
  std::vector<float> updates;
  platform::Observation updatesObservation;
  std::size_t plainWritesBefore = 0;
};

TEST_F(BrightnessTest, ChangesCountOnlyAboveTheThresholdButAreAlwaysRecorded) {
  builtIn->setBrightnessLevel(1.0f);
  pro->setBrightnessLevel(1.0f);
  engine->requestEnable();
  struct Step {
    float level;
    bool reported;
  };
  // A display never seen counts as at 1.0.
  for (const Step step : {Step{0.98f, false}, Step{1.0f, false}, Step{0.975f, false}, Step{0.951f, false},
                          Step{0.92f, true}, Step{0.97f, true}}) {
    // Each step is compared with the level recorded by the step before. 1.0→0.98, 0.98→1.0,
    // 1.0→0.975 and 0.975→0.951 move by at most 0.025 and stay silent, while 0.951→0.92 (0.031)
    // and 0.92→0.97 (0.05) are reported; the recorded level follows every step either way.
    SCOPED_TRACE(step.level);
    updates.clear();
    userSets(builtIn, step.level);
    EXPECT_EQ(updates.size(), step.reported ? 1u : 0u);
    EXPECT_FLOAT_EQ(engine->lastDisplayBrightnesses().at("1"), step.level);
  }
  // Only reported moves reach the log, with the level to three decimals.
  EXPECT_EQ(linesStartingWith("brightness changed"),
            (std::vector<std::string>{"brightness changed display=1 level=0.920",
                                      "brightness changed display=1 level=0.970"}));
}

TEST_F(BrightnessTest, EachChangedBoostedDisplayIsReportedOnceInOrder) {
  engine->requestEnable();  // nothing seen yet: both count as moved from 1.0
  userSets(pro, 0.5f);
  // Both boosted displays are reported in display-id order. The built-in moved 1.0→0.9 without a
  // notification of its own and is caught on pro's change.
  EXPECT_EQ(updates, (std::vector<float>{0.9f, 0.5f}));
  userSets(plain, 0.1f);  // not boosted: not followed
  EXPECT_EQ(updates.size(), 2u);
}

TEST_F(BrightnessTest, SyncCopiesTheLastMoverToEveryScreen) {
  mac->preferences().standard().set("syncBrightness", true);
  boost();
  userSets(pro, 0.3f);

  // Sync writes the level to every boosted display, including pro, which set it.
  EXPECT_EQ(brightnessSets(), (std::vector<std::string>{"brightness.set 1 0.300", "brightness.set 3 0.300"}));
  EXPECT_FLOAT_EQ(builtIn->brightnessLevel(), 0.3f);
  // Outside the boost the monitor is dimmed through its profile's tables.
  const auto writes = mac->displays().gammaWrites(7);
  ASSERT_EQ(writes.size(), plainWritesBefore + 1);
  // The expected values are a linear ramp i/255 scaled by 0.3: entry 255 gives 0.3 and entry 128
  // gives 0.3·128/255.
  EXPECT_FLOAT_EQ(writes.back().tables.red[255], 0.3f);
  EXPECT_FLOAT_EQ(writes.back().tables.blue[128], 0.3f * 128.0f / 255.0f);
  // The display that sync moved does not count as changed afterwards.
  EXPECT_EQ(updates, std::vector<float>{0.3f});
  // A second pass finds the built-in already at its recorded 0.3, so nothing new is reported.
  engine->handleBrightnessChange();
  EXPECT_EQ(updates.size(), 1u);
}

TEST_F(BrightnessTest, SyncIgnoresSmallMovesAndStaysOffUnlessChosen) {
  mac->preferences().standard().set("syncBrightness", true);
  boost();
  userSets(pro, 0.86f);  // reported, but within the sync's hysteresis
  EXPECT_EQ(updates.size(), 1u);
  EXPECT_TRUE(brightnessSets().empty()) << ::testing::PrintToString(brightnessSets());

  // Turning the preference off takes effect on the next change: a 0.6 move copies nothing and
  // writes no tables.
  mac->preferences().standard().set("syncBrightness", false);
  userSets(pro, 0.3f);
  EXPECT_TRUE(brightnessSets().empty());
  EXPECT_EQ(mac->displays().gammaWrites(7).size(), plainWritesBefore);
}

TEST_F(BrightnessTest, WithOneBoostedDisplaySyncOnlyRecordsItAndDimsTheOthersTables) {
  mac->preferences().standard().set("syncBrightness", true);
  mac->preferences().standard().set("useDisplayTypes", "Only MacBook Display");
  engine->requestEnable();
  mac->advance(3s);
  // With only the built-in type chosen, display 3 is left out of the boost and handled like the
  // monitor.
  ASSERT_EQ(engine->hdrGate().ready(), (std::set<DisplayId>{1}));
  engine->handleBrightnessChange();
  mac->trace().clear();
  updates.clear();
  // Baseline of pro's gamma writes, taken after the setup pass.
  const std::size_t proWrites = mac->displays().gammaWrites(3).size();

  userSets(builtIn, 0.3f);
  // With a single boosted display there is nothing to write brightness to. The level is still
  // recorded, and the non-boosted pro gets tables scaled to 0.3.
  EXPECT_TRUE(brightnessSets().empty());
  EXPECT_FLOAT_EQ(engine->lastDisplayBrightnesses().at("1"), 0.3f);
  ASSERT_EQ(mac->displays().gammaWrites(3).size(), proWrites + 1);
  EXPECT_FLOAT_EQ(pro->currentTables().green[255], 0.3f);

  // With a single screen left there is nothing to copy to.
  mac->displays().remove(3);
  mac->displays().remove(7);
  // runReady lets the engine process both removals before the next change.
  mac->runReady();
  userSets(builtIn, 0.8f);
  // The 0.8 move is still reported, as the second entry after 0.3, but with no other screens left
  // no tables are written.
  EXPECT_EQ(updates.size(), 2u);
  EXPECT_EQ(mac->displays().gammaWrites(3).size(), proWrites + 1);
}

TEST_F(BrightnessTest, IndicatorIsABlueCircleWithTheIconThatStartsTransparent) {
  engine->requestEnable();
  const auto window = mac->windows().windowByIdentifier("orvane-ui-1");
  ASSERT_TRUE(window);
  // A 36-point square centred on the 1512-wide built-in screen: x = (1512−36)/2 = 738, y = 100.
  EXPECT_EQ(window->frame(), (platform::Rect{(1512 - 36) / 2.0, 100, 36, 36}));
  const auto view = indicator(1);
  EXPECT_EQ(window->contentView(), view);
  ASSERT_TRUE(view->lastAnimation().has_value());
  // The indicator begins with a fade to alpha 0 over 800 ms, so it stays invisible until a change
  // shows it.
  EXPECT_EQ(view->lastAnimation()->target, 0);
  EXPECT_EQ(view->lastAnimation()->duration, 800ms);

  const auto disc = circle(1);
  EXPECT_EQ(disc->frame(), (platform::Rect{0, 0, 36, 36}));
  // A corner radius of 18 is half the 36-point side, which turns the square into a circle.
  EXPECT_EQ(disc->layerStyle(),
            (platform::LayerStyle{platform::Rgba{32 / 255.0, 69 / 255.0, 116 / 255.0, 1}, 18}));
  EXPECT_EQ(disc->alpha(), 0);
  ASSERT_EQ(disc->subviews().size(), 1u);
  const auto icon = std::dynamic_pointer_cast<sim::SimView>(disc->subviews()[0]);
  // The icon is inset 5 points on every side: 36 − 2·5 = 26.
  EXPECT_EQ(icon->frame(), (platform::Rect{5, 5, 26, 26}));
  ASSERT_TRUE(icon->image());
  EXPECT_EQ(icon->image()->name(), "orvane-icon-colored");
}

TEST_F(BrightnessTest, MissingIconIsLookedForOnceMoreThenTheCircleGoesWithoutIt) {
  // Without a named image the first lookup fails, and the circle is built with no subview.
  mac->windows().setNamedImage("orvane-icon-colored", std::nullopt);
  engine->requestEnable();
  EXPECT_TRUE(circle(1)->subviews().empty());
  mac->windows().setBundleImage("orvane-icon-colored", platform::Size{26, 26});
  mac->runReady();  // the retry finds it among the bundle's resources
  EXPECT_EQ(circle(1)->subviews().size(), 1u);

  mac->windows().setBundleImage("orvane-icon-colored", std::nullopt);
  const int lookups = mac->windows().imageLookups();
  // Re-enabling rebuilds the indicators, so the lookups counted from here are all new.
  engine->requestEnable();
  mac->advance(1s);
  EXPECT_TRUE(circle(1)->subviews().empty());
  EXPECT_EQ(mac->windows().imageLookups() - lookups, 2 * 2 * 2);  // two displays, two tries, two places
}

TEST_F(BrightnessTest, IndicatorShowsOnABrightBoostedDisplayUntilOneSecondAfterTheLastChange) {
  boost();
  userSets(builtIn, 0.8f);
  // 0.9→0.8 on a boosted display stays above the indicator threshold, so both the window's view
  // and the circle show.
  EXPECT_EQ(indicator(1)->alpha(), 1);
  EXPECT_EQ(circle(1)->alpha(), 1);
  mac->advance(900ms);
  userSets(builtIn, 0.7f);
  // The one-second hide timer restarted at the 0.7 change, so at 999 ms the indicator is still
  // showing, and the 800 ms fade begins exactly one second after that change.
  mac->advance(999ms);
  EXPECT_EQ(indicator(1)->alpha(), 1);
  mac->advance(1ms);
  EXPECT_EQ(indicator(1)->alpha(), 0);
  EXPECT_EQ(indicator(1)->lastAnimation()->duration, 800ms);
  EXPECT_EQ(indicator(3)->alpha(), 0);  // only the display that moved
}

TEST_F(BrightnessTest, IndicatorFadesAtOrBelowTheThresholdAndWithoutTheBoost) {
  boost();
  userSets(builtIn, 0.6801f);
  EXPECT_EQ(indicator(1)->alpha(), 1);
  // Dropping to 0.64 hides the indicator, and coming back to exactly 0.68 does not show it again.
  // The fade starts at once rather than after a second, as the animation's start time shows.
  userSets(builtIn, 0.64f);
  userSets(builtIn, 0.68f);
  EXPECT_EQ(indicator(1)->alpha(), 0);
  EXPECT_EQ(indicator(1)->lastAnimation()->startedAt, mac->loop().monotonic());

  // Before any display is scaled the indicator never shows.
  engine->requestEnable();
  // Re-enabling resets the gates and no time passes, so neither 0.4 nor 0.95 on pro makes the
  // indicator appear.
  userSets(pro, 0.4f);
  userSets(pro, 0.95f);
  EXPECT_EQ(indicator(3)->alpha(), 0);
}

TEST_F(BrightnessTest, HiddenIndicatorNeitherShowsNorFadesButTheRestGoesOn) {
  mac->preferences().standard().set("hideOrvaneIndicator", true);
  mac->preferences().standard().set("syncBrightness", true);
  boost();
  // Snapshot of the animation from the boost, used to show that no new one starts.
  const auto before = indicator(1)->lastAnimation();
  userSets(builtIn, 0.75f);
  EXPECT_EQ(indicator(1)->alpha(), 0);
  EXPECT_EQ(indicator(1)->lastAnimation()->startedAt, before->startedAt);
  // Reporting, syncing to pro and logging all still happen while the indicator is hidden.
  EXPECT_EQ(updates, std::vector<float>{0.75f});
  EXPECT_FLOAT_EQ(pro->brightnessLevel(), 0.75f);
  EXPECT_TRUE(logHas("brightness changed display=1 level=0.750"));
}

}  // namespace
}  // namespace orvane::testing

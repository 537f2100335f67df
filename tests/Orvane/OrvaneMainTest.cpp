/*
 * Tests the Orvane engine's enable, disable, stop, restart and lock handling on the simulated Mac
 * from EngineFixture, which carries the built-in panel as display 1 and the Pro Display as display
 * 3. Each test drives the engine through direct requests or posted notifications. It then checks
 * the platform trace, the posted states, analytics events, preferences, live windows and log
 * lines. An enable opens an indicator window and an HDR trigger window per taken display and stays
 * initialising until an HDR gate of the current generation reports ready. A later enable or
 * restart moves to a new generation, so steps and gates tagged with the old one are ignored.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "EngineFixture.h"
#include "Orvane/Engine/CGError.h"
#include "Orvane/Engine/EclipseManager.h"

namespace orvane::testing {
namespace {

namespace names = notification_names;
using namespace std::chrono_literals;
using platform::DisplayId;

// A screen without an ID becomes 0 here, so the results compare as plain vectors in the engine's
// screen order.
std::vector<DisplayId> ids(const std::vector<platform::ScreenRef>& screens) {
  std::vector<DisplayId> out;
  for (const auto& s : screens) out.push_back(s->displayId().value_or(0));
  return out;
}

// Eclipse is on and a lock level of 0.8 is saved when the second enable arrives, so that enable
// must undo Eclipse, put the level back and only then sample colours.
TEST_F(EngineTest, EnableTurnsEclipseOffRestoresLockBrightnessAndReadsBaselinesAfterTheColourRestore) {
  engine->requestEnable();
  lockScreen();  // saves the main screen's 0.8 for the next enable
  mac->unlock();
  mac->runReady();
  post(names::clickedEclipseInMenuBar);
  ASSERT_EQ(engine->orvaneState(), OrvaneState::eclipseMode);
  // Moving the level to 0.4 means any later 0.800 write can only come from the value saved at
  // lock.
  builtIn->setBrightnessLevel(0.4f);
  // Clearing trace, events and posts leaves only what the second enable does.
  mac->trace().clear();
  analytics.events.clear();
  posted.clear();

  engine->requestEnable();

  // inOrder checks these entries as an ordered subsequence. Closing the overlays and writing both
  // levels come before gamma.restore, and each display's baseline read comes after it, so the
  // baselines are taken from restored colours.
  EXPECT_TRUE(mac->trace().inOrder({
      "track orvane_enable",
      "win.close #",  // the Eclipse overlays
      "brightness.set 1 0.800",
      "brightness.set 3 0.800",
      "gamma.restore",
      "post orvaneStatusUpdated",
      "gamma.get 1",  // the monitor record, then the baseline
      "gamma.get 1",
      "win.create",
      "win.id orvane-ui-1",
      "win.create floater",
      "win.id orvane-hdr-1",
      "gamma.get 3",
      "win.id orvane-ui-3",
      "win.id orvane-hdr-3",
  })) << ::testing::PrintToString(mac->trace().entries());
  EXPECT_EQ(analytics.events, std::vector<std::string>{"orvane_enable"});
  // Only initialising is posted, because on waits for the HDR gates listed below.
  EXPECT_EQ(posted, std::vector<OrvaneState>{OrvaneState::initialising});
  EXPECT_EQ(engine->orvaneState(), OrvaneState::initialising);
  EXPECT_FALSE(mac->preferences().standard().boolValue("eclipseEnabled"));
  EXPECT_TRUE(engine->eclipse().eclipseWindows().empty());
  EXPECT_FALSE(engine->restoreBrightnessOnNextActivation());
  // Both taken displays wait on a gate of this enable.
  EXPECT_EQ(engine->hdrGate().pending(), (std::set<DisplayId>{1, 3}));
  EXPECT_EQ(ids(engine->foundCompatibleDisplays()), (std::vector<DisplayId>{1, 3}));
  EXPECT_EQ(engine->allDisplays().size(), 2u);
  EXPECT_EQ(storedScreenCount(), 2);
  EXPECT_TRUE(logHas("orvane enable begin normal generation 4"));  // the unlock suspends for its settle wait
  EXPECT_TRUE(logHas("Adding Orvane to Built-in Retina Display"));
  EXPECT_TRUE(logHas("gamma baseline display=3 samples=256 peak=1.0"));
}

// The saved level is 0.1, and the enable must neither write it back nor leave the restore flag
// set.
TEST_F(EngineTest, SavedLockBrightnessOfExactlyPointOneIsNotRestoredButTheFlagClears) {
  builtIn->setBrightnessLevel(0.1f);
  lockScreen();
  mac->unlock();
  mac->runReady();
  ASSERT_TRUE(engine->restoreBrightnessOnNextActivation());
  // Passing true takes the onboarding path, as the log line shows. Generation 0 means no enable
  // ran earlier.
  engine->requestEnable(true);
  EXPECT_TRUE(mac->displays().brightnessWrites().empty());
  EXPECT_FALSE(engine->restoreBrightnessOnNextActivation());
  EXPECT_EQ(linesStartingWith("orvane enable begin"),
            std::vector<std::string>{"orvane enable begin onboarding generation 0"});
}

// The stored string picks the displays. The match is case sensitive, so the last, lower-case case
// falls back to taking both displays.
TEST_F(EngineTest, DisplayFilterSelectsBuiltInOrExternalScreens) {
  struct Case {
    const char* stored;
    std::vector<DisplayId> taken;
  };
  const Case cases[] = {
      {"All Displays", {1, 3}},
      {"Only MacBook Display", {1}},
      {"Only External Displays", {3}},
      {"only macbook display", {1, 3}},  // not a known value: the default
  };
  // Each case enables again without a disable. The live window count and the stored screen count
  // therefore show that the windows of the earlier enable were closed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    mac->preferences().standard().set("useDisplayTypes", c.stored);
    engine->requestEnable();
    EXPECT_EQ(ids(engine->foundCompatibleDisplays()), c.taken);
    std::vector<DisplayId> triggers;
    // The triggers are keyed by display ID, so they come out in ID order to compare with taken.
    for (const auto& [id, window] : engine->hdrVideoWindows()) triggers.push_back(id);
    EXPECT_EQ(triggers, c.taken);
    EXPECT_EQ(liveWindows("orvane-hdr-").size(), c.taken.size());
    EXPECT_EQ(storedScreenCount(), static_cast<std::int64_t>(c.taken.size()));
  }
  EXPECT_TRUE(logHas("Not adding Orvane to Pro Display XDR"));
  EXPECT_TRUE(logHas("Not adding Orvane to Built-in Retina Display"));
}

// Only an ordinary monitor and an XDR screen without an ID are left, so nothing qualifies. The
// enable posts initialising and then off at once, keeps the wish and still stores a screen count
// of 0.
TEST_F(EngineTest, EnableWithoutBoostableScreenEndsOffAtOnce) {
  mac->displays().remove(1);
  mac->displays().remove(3);
  mac->addScreen(sim::ScreenSpec::ordinary(5, "Office Monitor", {0, 0, 1920, 1080}));
  auto noId = sim::ScreenSpec::builtInXdr(7, {1920, 0, 1512, 982});
  // Dropping the ID leads to the logged "no display ID" error, not the quiet "Not adding" skip.
  noId.displayId.reset();
  mac->addScreen(noId);
  mac->runReady();

  engine->requestEnable();

  EXPECT_EQ(posted, (std::vector<OrvaneState>{OrvaneState::initialising, OrvaneState::off}));
  EXPECT_EQ(engine->orvaneState(), OrvaneState::off);
  EXPECT_TRUE(engine->wantsOrvaneEnabled());
  EXPECT_EQ(storedScreenCount(), 0);
  EXPECT_TRUE(mac->preferences().standard().object("numberOfScreensAvailable").has_value());
  EXPECT_EQ(analytics.events, std::vector<std::string>{"orvane_enable"});
  EXPECT_TRUE(logHas("Not adding Orvane to Office Monitor"));
  EXPECT_TRUE(logHas("ERROR Skipping Built-in Retina Display because it has no display ID"));
  EXPECT_TRUE(logHas("orvane enable finished with no HDR gates pending ready=0"));
  EXPECT_TRUE(liveWindows("orvane-").empty());
  EXPECT_EQ(engine->allDisplays().size(), 2u);
}

// Each expected x centres the 36-wide window on its display. For the built-in panel that is (1512
// - 36) / 2 = 738. The Pro Display starts at 1512 and is 3008 wide, which gives 1512 + 1486 =
// 2998. Both sit at y 100.
TEST_F(EngineTest, EnableOpensAnIndicatorWindowOnEachTakenDisplay) {
  engine->requestEnable();
  for (const auto& [screen, x] :
       {std::pair{builtIn, (1512.0 - 36) / 2}, std::pair{pro, 1512 + (3008.0 - 36) / 2}}) {
    const auto id = *screen->displayId();
    auto window = mac->windows().windowByIdentifier("orvane-ui-" + std::to_string(id));
    ASSERT_TRUE(window);
    EXPECT_EQ(engine->quorrelUIWindows().at(id), window);
    EXPECT_EQ(window->frame(), (platform::Rect{x, 100, 36, 36}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->props().level, 1000);
    EXPECT_EQ(window->props().collectionBehavior, 273u);
    EXPECT_TRUE(window->props().ignoresMouseEvents);
    EXPECT_EQ(window->props().styleMask, platform::kStyleMaskFullSizeContentView);
  }
}

// A failed gamma read for display 3 is only logged. That display gets no gamma state, but its
// trigger window and its gate still go ahead.
TEST_F(EngineTest, MissingGammaBaselineIsOnlyLogged) {
  pro->setGammaGetError(kCGErrorFailure);
  engine->requestEnable();
  EXPECT_TRUE(logHas("ERROR gamma baseline missing display=3"));
  EXPECT_FALSE(engine->gammaStates().contains(3));
  EXPECT_TRUE(engine->gammaStates().contains(1));
  EXPECT_TRUE(engine->hdrVideoWindows().contains(3));
  EXPECT_EQ(engine->hdrGate().pending(), (std::set<DisplayId>{1, 3}));
}

// enableBoost(false) stops before touching anything. The generation stays 0, no Eclipse manager is
// made and no screen count is stored.
TEST_F(EngineTest, EnableWithoutTheWishAbortsAndChangesNothing) {
  engine->enableBoost(false);
  EXPECT_TRUE(logHas("orvane enable aborted wantsEnabled=false screenLocked=false"));
  EXPECT_TRUE(posted.empty());
  EXPECT_TRUE(analytics.events.empty());
  EXPECT_EQ(engine->hdrGate().generation(), 0);
  EXPECT_EQ(engine->eclipseIfCreated(), nullptr);
  EXPECT_FALSE(mac->preferences().standard().object("numberOfScreensAvailable").has_value());
}

// A restart arrives while the first enable still waits on its gates.
TEST_F(EngineTest, EnableWhileAnEarlierEnableWaitsClosesOldWindowsFirstAndVoidsItsSteps) {
  engine->requestEnable();
  const auto oldGeneration = engine->hdrGate().generation();
  bool staleRan = false;
  // This step is tagged with the old generation, so it must not run once the restart has begun a
  // new one.
  engine->runLater(250ms, oldGeneration, [&](OrvaneMain&) { staleRan = true; });
  mac->trace().clear();

  post(names::restartOrvane);

  const auto entries = mac->trace().entries();
  // entries[firstCreate] is the first window creation. Every close before it shows that all four
  // old windows went before any new one appeared.
  const auto firstCreate = mac->trace().find("win.create").value();
  std::vector<std::string> closedBeforeCreate;
  for (std::size_t i = 0; i < firstCreate; ++i) {
    if (entries[i].starts_with("win.close")) closedBeforeCreate.push_back(entries[i]);
  }
  EXPECT_EQ(closedBeforeCreate,
            (std::vector<std::string>{"win.close orvane-ui-1", "win.close orvane-ui-3",
                                      "win.close orvane-hdr-1", "win.close orvane-hdr-3"}));
  // The four live windows are the new indicator and trigger windows of the two displays.
  EXPECT_EQ(liveWindows("orvane-").size(), 4u);

  bool freshRan = false;
  engine->runLater(250ms, engine->hdrGate().generation(), [&](OrvaneMain&) { freshRan = true; });
  // A gate report from the old generation is dropped: the state stays initialising and nothing
  // counts as ready.
  engine->markHDRDisplayReady(1, oldGeneration);  // a gate of the earlier enable
  EXPECT_EQ(engine->orvaneState(), OrvaneState::initialising);
  EXPECT_TRUE(engine->hdrGate().ready().empty());

  mac->advance(1s);
  EXPECT_FALSE(staleRan);
  EXPECT_TRUE(freshRan);
  EXPECT_EQ(mac->loop().liveTimerCount(), 2u);  // the new trigger views' render timers only

  // A single gate of the current generation is enough to reach on.
  engine->markHDRDisplayReady(1, engine->hdrGate().generation());
  EXPECT_EQ(engine->orvaneState(), OrvaneState::on);
}

// The engine is destroyed before the 100 ms delay ends, and the queued step must not run
// afterwards.
TEST_F(EngineTest, DelayedStepOfAGoneEngineDoesNothing) {
  bool ran = false;
  engine->runLater(100ms, engine->hdrGate().generation(), [&](OrvaneMain&) { ran = true; });
  engine.reset();
  mac->advance(1s);
  EXPECT_FALSE(ran);
}

// The first gate to end turns the engine on.
TEST_F(EngineTest, GatesSettleTheEnableWhenTheLastOneEnds) {
  engine->requestEnable();
  posted.clear();
  engine->markHDRDisplayReady(3, engine->hdrGate().generation());
  EXPECT_EQ(engine->orvaneState(), OrvaneState::on);
  EXPECT_EQ(posted, std::vector<OrvaneState>{OrvaneState::on});
  engine->markHDRDisplayReady(1, engine->hdrGate().generation());
  // The second gate adds two more on posts, so the list holds three. posted records every post,
  // not only changes of state.
  EXPECT_EQ(posted, (std::vector<OrvaneState>{OrvaneState::on, OrvaneState::on, OrvaneState::on}));
  EXPECT_EQ(engine->hdrGate().ready(), (std::set<DisplayId>{1, 3}));
  EXPECT_TRUE(engine->hdrGate().pending().empty());
}

// The lock comes before any wish, so nothing is posted. The enable that follows parks in
// stabilizing instead of starting.
TEST_F(EngineTest, RequestWhileLockedParksInStabilizing) {
  lockScreen();
  EXPECT_TRUE(posted.empty());  // nothing was wished

  engine->requestEnable();

  EXPECT_EQ(engine->orvaneState(), OrvaneState::stabilizing);
  EXPECT_EQ(posted, (std::vector<OrvaneState>{OrvaneState::off, OrvaneState::stabilizing}));
  EXPECT_TRUE(engine->wantsOrvaneEnabled());
  EXPECT_TRUE(analytics.events.empty());
  EXPECT_TRUE(liveWindows("orvane-").empty());
  EXPECT_TRUE(logHas("orvane enable skipped: screen is locked"));
  EXPECT_TRUE(logHas("orvane runtime suspended: screen locked during enable"));
  EXPECT_TRUE(linesStartingWith("orvane enable begin").empty());

  posted.clear();
  // A restart while still locked parks again with the same two posts and sends no analytics.
  post(names::restartOrvane);
  EXPECT_EQ(posted, (std::vector<OrvaneState>{OrvaneState::off, OrvaneState::stabilizing}));
  EXPECT_TRUE(logHas("restart requested state=stabilizing wantsEnabled=true"));
  EXPECT_TRUE(logHas("orvane runtime suspended: restart while screen locked"));
  EXPECT_TRUE(analytics.events.empty());
}

// Locking while on posts off and then stabilizing, restores gamma once, closes every window and
// records the main screen's level of 0.8.
TEST_F(EngineTest, LockWhileOnSuspendsIntoStabilizingAndRestoresColours) {
  boostThroughTheGates();
  posted.clear();
  const int restores = mac->displays().restoreCount();

  lockScreen();

  EXPECT_EQ(posted, (std::vector<OrvaneState>{OrvaneState::off, OrvaneState::stabilizing}));
  EXPECT_EQ(mac->displays().restoreCount(), restores + 1);
  EXPECT_TRUE(neutral(builtIn));
  EXPECT_TRUE(neutral(pro));
  EXPECT_TRUE(liveWindows("orvane-").empty());
  EXPECT_TRUE(logHas("screen locked brightness=0.8"));
  EXPECT_FLOAT_EQ(engine->screenBrightnessWhenScreenLocked(), 0.8f);
}

// Fixture that adds a Studio Display as display 5 and takes only the external displays, so the
// disable rule can be tried on levels just below and exactly at 0.7.
class DisableTest : public EngineTest {
 protected:
  // Only the external displays are taken: the Pro Display at 0.65, a Studio Display at exactly 0.7;
  // the built-in panel (0.5) stays out of the boost.
  DisableTest() {
    // x 4520 is 1512 + 3008, which puts the Studio Display right of the Pro Display.
    studio = mac->addScreen(sim::ScreenSpec::studioDisplayXdr(5, {4520, 0, 2560, 1440}));
    mac->preferences().standard().set("useDisplayTypes", "Only External Displays");
    builtIn->setBrightnessLevel(0.5f);
    pro->setBrightnessLevel(0.65f);
    studio->setBrightnessLevel(0.7f);
  }
  // Counts every brightness write the simulated displays recorded, so tests compare a before and
  // an after value.
  std::size_t brightnessWrites() const { return mac->displays().brightnessWrites().size(); }
  sim::SimScreenRef studio;
};

TEST_F(DisableTest, DisableAfterABoostRaisesOnlyDimTakenDisplays) {
  boostThroughTheGates();
  const auto before = brightnessWrites();
  mac->trace().clear();
  posted.clear();

  post(names::clickedToggleInMenuBar);

  // The colour settings come back before any level is raised.
  EXPECT_TRUE(mac->trace().inOrder({"track orvane_disable", "gamma.restore", "brightness.set 3 0.950"}));
  // Exactly one write is added, the one for display 3.
  EXPECT_EQ(brightnessWrites(), before + 1);
  EXPECT_FLOAT_EQ(pro->brightnessLevel(), 0.65f + 0.3f);
  EXPECT_FLOAT_EQ(studio->brightnessLevel(), 0.7f);
  EXPECT_FLOAT_EQ(builtIn->brightnessLevel(), 0.5f);
  EXPECT_TRUE(neutral(pro));
  EXPECT_TRUE(neutral(studio));
  EXPECT_EQ(posted, std::vector<OrvaneState>{OrvaneState::off});
  EXPECT_FALSE(engine->wantsOrvaneEnabled());
  EXPECT_TRUE(engine->foundCompatibleDisplays().empty());
  EXPECT_TRUE(liveWindows("orvane-").empty());
  EXPECT_TRUE(logHas("orvane disable"));
  EXPECT_TRUE(logHas("orvane runtime suspended: disable"));
}

// The disable comes while the gates are still pending. No level is raised, yet both events are
// tracked and the taken list empties.
TEST_F(DisableTest, DisableBeforeAnyDisplayIsReadyRaisesNothing) {
  engine->requestEnable();
  const auto before = brightnessWrites();
  post(names::clickedToggleInMenuBar);
  EXPECT_EQ(brightnessWrites(), before);
  EXPECT_EQ(analytics.events, (std::vector<std::string>{"orvane_enable", "orvane_disable"}));
  EXPECT_TRUE(engine->foundCompatibleDisplays().empty());
}

// Unlike disable, stop raises no level and keeps displays 3 and 5 in the taken list. It still
// restores colours and drops the wish.
TEST_F(DisableTest, StopSuspendsWithoutRaisingAndKeepsTheTakenDisplays) {
  boostThroughTheGates();
  const auto before = brightnessWrites();
  posted.clear();

  post(names::stopOrvane);  // the enable registered the request observers

  EXPECT_EQ(brightnessWrites(), before);
  EXPECT_TRUE(neutral(pro));
  EXPECT_TRUE(neutral(studio));
  EXPECT_EQ(posted, std::vector<OrvaneState>{OrvaneState::off});
  EXPECT_FALSE(engine->wantsOrvaneEnabled());
  EXPECT_EQ(ids(engine->foundCompatibleDisplays()), (std::vector<DisplayId>{3, 5}));
  EXPECT_EQ(analytics.events, (std::vector<std::string>{"orvane_enable", "orvane_disable"}));
  EXPECT_TRUE(logHas("orvane stop requested state=on"));
  EXPECT_TRUE(liveWindows("orvane-").empty());
}

// Stop in off and in Eclipse mode only logs the state it found. The two Eclipse overlays stay open
// and no window closes.
TEST_F(EngineTest, StopInOffOrEclipseOnlyLogsAndDropsTheWish) {
  engine->registerObservers();
  post(names::stopOrvane);
  post(names::clickedEclipseInMenuBar);
  ASSERT_EQ(engine->orvaneState(), OrvaneState::eclipseMode);
  posted.clear();
  mac->trace().clear();

  post(names::stopOrvane);

  EXPECT_TRUE(posted.empty());
  EXPECT_TRUE(mac->trace().withPrefix("win.close").empty());
  EXPECT_EQ(engine->orvaneState(), OrvaneState::eclipseMode);
  EXPECT_EQ(engine->eclipse().eclipseWindows().size(), 2u);
  EXPECT_TRUE(analytics.events.empty());
  EXPECT_EQ(linesStartingWith("orvane stop requested"),
            (std::vector<std::string>{"orvane stop requested state=off", "orvane stop requested state=off",
                                      "orvane stop requested state=eclipseMode"}));
}

// A monitor is added while Eclipse is on. The restart closes every old overlay and builds three
// new ones, the third covering the new monitor's frame.
TEST_F(EngineTest, RestartInEclipseModeRebuildsOverlaysForTheCurrentScreens) {
  engine->registerObservers();
  post(names::clickedEclipseInMenuBar);
  auto oldOverlays = engine->eclipse().eclipseWindows();
  mac->addScreen(sim::ScreenSpec::ordinary(5, "Office Monitor", {4520, 0, 1920, 1080}));
  mac->runReady();

  post(names::restartOrvane);

  for (const auto& w : oldOverlays) EXPECT_TRUE(w->isClosed());
  const auto& overlays = engine->eclipse().eclipseWindows();
  ASSERT_EQ(overlays.size(), 3u);
  EXPECT_EQ(overlays[2]->frame(), (platform::Rect{4520, 0, 1920, 1080}));
  EXPECT_TRUE(engine->eclipse().eclipseEnabled());
  EXPECT_EQ(engine->orvaneState(), OrvaneState::eclipseMode);
  EXPECT_TRUE(analytics.events.empty());
  EXPECT_TRUE(liveWindows("orvane-").empty());
  EXPECT_TRUE(logHas("restart requested state=eclipseMode wantsEnabled=false"));
}

// Registering three times still leaves one observation per name and one accessibility observer.
TEST_F(EngineTest, RegisteringThreeTimesLeavesOneObservationOfEachName) {
  for (int i = 0; i < 3; ++i) engine->registerObservers();
  for (auto name : {names::applicationDidChangeScreenParameters, names::clickedToggleInMenuBar,
                    names::clickedEclipseInMenuBar, names::restartOrvane, names::stopOrvane,
                    names::systemBrightnessChanged}) {
    EXPECT_EQ(mac->center().observationCount(name), 1u) << name;
  }
  EXPECT_EQ(mac->workspace().accessibilityObserverCount(), 1u);
  boostThroughTheGates();

  // Turning colour inversion on disables the boost. The single disable line shows that one
  // observer handled it.
  mac->workspace().setInvertColors(true);
  mac->runReady();

  EXPECT_EQ(analytics.events, (std::vector<std::string>{"orvane_enable", "orvane_disable"}));
  EXPECT_EQ(linesStartingWith("orvane disable").size(), 1u);
  EXPECT_EQ(engine->orvaneState(), OrvaneState::off);
  EXPECT_FALSE(engine->wantsOrvaneEnabled());

  mac->workspace().setInvertColors(false);  // turning inversion off does nothing
  mac->runReady();
  EXPECT_EQ(analytics.events.size(), 2u);
}

// No observers were registered, so stop, restart and inversion reach nothing. The toggle still
// starts an enable.
TEST_F(EngineTest, OnlyTheToggleEclipseAndLockReachAnEngineThatNeverRegistered) {
  post(names::stopOrvane);
  post(names::restartOrvane);
  mac->workspace().setInvertColors(true);
  mac->runReady();
  EXPECT_TRUE(linesStartingWith("orvane stop requested").empty());
  EXPECT_TRUE(linesStartingWith("restart requested").empty());

  post(names::clickedToggleInMenuBar);
  EXPECT_EQ(engine->orvaneState(), OrvaneState::initialising);
}

// An enable started by the toggle must register the request observers, so the stop below reaches
// it.
TEST_F(EngineTest, AnEnableFromTheToggleRegistersTheRequestObservers) {
  post(names::clickedToggleInMenuBar);  // e.g. after a login launch that did not enable
  // Three simulated seconds let the gates finish by themselves.
  mac->advance(3s);
  ASSERT_EQ(engine->orvaneState(), OrvaneState::on);
  ASSERT_FALSE(neutral(builtIn));
  const int restores = mac->displays().restoreCount();

  post(names::stopOrvane);  // the battery rules, or quitting

  EXPECT_EQ(engine->orvaneState(), OrvaneState::off);
  EXPECT_EQ(mac->displays().restoreCount(), restores + 1);
  EXPECT_TRUE(neutral(builtIn));
  EXPECT_TRUE(neutral(pro));
  // The enable's registration does not double the toggle's own observation.
  EXPECT_EQ(mac->center().observationCount(names::clickedToggleInMenuBar), 1u);
}

TEST_F(EngineTest, TheStateSnapshotShowsTheEnginesStateAndWish) {
  engine->requestEnable();
  markPendingReady();
  engine->logStateSnapshot("app start");
  EXPECT_TRUE(logHas("app start version=1.0.0 build=1 os=\"Version 14.5 (Build 23F79)\" model=Mac15,7 state=on "
                     "wantsEnabled=true"));
}

// The same steps run on two Macs with the same displays, one engine with an analytics client and
// one without. Only the tracking is allowed to differ.
TEST_F(EngineTest, EventsAreDroppedWithoutAnAnalyticsClient) {
  // The same run on two Macs alike, one engine with a client and one without: the events only
  // go missing, everything else happens alike.
  auto run = [](sim::SimMac& onMac, OrvaneMain& theEngine) {
    theEngine.requestEnable();
    onMac.advance(3s);
    theEngine.disableOrvane();
    onMac.advance(1s);
  };
  run(*mac, *engine);
  ASSERT_EQ(analytics.events, (std::vector<std::string>{"orvane_enable", "orvane_disable"}));
  std::vector<std::string> expected = mac->trace().entries();
  // Only the engine with a client writes "track" entries, so they are removed before the traces
  // are compared.
  std::erase_if(expected, [](const std::string& entry) { return entry.starts_with("track "); });
  const std::string expectedLog = logText();

  sim::SimMac silentMac;
  silentMac.addBuiltInXdr();
  silentMac.addProDisplayXdr();
  // The first Mac's trace records orvaneStatusUpdated posts, so this one must record them too for
  // the traces to match.
  silentMac.traceNotifications({std::string(names::orvaneStatusUpdated)});
  // Points the technical log at the silent Mac's files and loop, so readTechnicalLog below reads
  // the silent engine's log.
  ScopedTechnicalLogEnvironment silentLog{{&silentMac.files(), &silentMac.loop()}};
  auto silent = OrvaneMain::create(silentMac.platform());
  run(silentMac, *silent);

  EXPECT_EQ(silentMac.trace().entries(), expected);
  EXPECT_EQ(readTechnicalLog(), expectedLog);
  EXPECT_EQ(analytics.events.size(), 2u);  // nor did the silent engine reach another's client
  EXPECT_EQ(silent->orvaneState(), OrvaneState::off);
}

}  // namespace
}  // namespace orvane::testing

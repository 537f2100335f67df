/*
 * Drives Eclipse mode through the engine fixture by posting the menu-bar Eclipse notification,
 * then reads back the engine's state, the overlay windows, the stored preferences and the
 * simulated Mac's trace. Each test starts from the fixture's engine with the built-in screen (id
 * 1) and the Pro Display (id 3). Some tests first run boostThroughTheGates or remove screens to
 * set up their case. The checks pin two rules: an active boost is stopped and gamma restored
 * before any overlay window is created, and the stored eclipseEnabled flag is rewritten only once
 * the Eclipse manager is actually created.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "Orvane/Engine/EclipseManager.h"

namespace orvane::testing {
namespace {

namespace names = notification_names;

class EclipseTest : public EngineTest {
 protected:
  // Shorthand for the standard preferences domain, where eclipseEnabled and hasEnabledEclipseOnce
  // are read and written.
  platform::Preferences& defaults() { return mac->preferences().standard(); }
};

TEST_F(EclipseTest, TurningEclipseOnStopsTheBoostFirstAndCoversEveryScreen) {
  boostThroughTheGates();
  // Clears what the boost recorded so the later checks see only what the Eclipse toggle itself
  // posts, tracks and traces.
  posted.clear();
  analytics.events.clear();
  mac->trace().clear();

  post(names::clickedEclipseInMenuBar);

  // inOrder lets other entries lie between these, so this pins only the sequence: the disable is
  // tracked and gamma restored before the overlay window is created and brought to the front.
  EXPECT_TRUE(mac->trace().inOrder({"track orvane_disable", "gamma.restore", "win.create", "win.front"}));
  EXPECT_EQ(posted, std::vector<OrvaneState>{OrvaneState::off});  // the stop's post, none for Eclipse
  EXPECT_EQ(engine->orvaneState(), OrvaneState::eclipseMode);
  EXPECT_FALSE(engine->wantsOrvaneEnabled());
  EXPECT_TRUE(neutral(builtIn));
  EXPECT_TRUE(neutral(pro));
  EXPECT_EQ(analytics.events, std::vector<std::string>{"orvane_disable"});
  EXPECT_EQ(defaults().exactBool("eclipseEnabled"), true);
  EXPECT_EQ(defaults().exactBool("hasEnabledEclipseOnce"), true);

  // One overlay per screen, in the same order as the screens, each with its screen's frame.
  const auto& overlays = engine->eclipse().eclipseWindows();
  ASSERT_EQ(overlays.size(), 2u);
  EXPECT_EQ(overlays[0]->frame(), builtIn->frame());
  EXPECT_EQ(overlays[1]->frame(), pro->frame());
  for (const auto& w : overlays) {
    const auto& p = w->props();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(p.backgroundColor, platform::Rgba::black());
    EXPECT_DOUBLE_EQ(p.alphaValue, 0.25);
    EXPECT_FALSE(p.opaque);
    EXPECT_FALSE(p.hasShadow);
    EXPECT_TRUE(p.ignoresMouseEvents);
    EXPECT_EQ(p.level, 1000);
    EXPECT_EQ(p.collectionBehavior, 273u);
    EXPECT_EQ(p.styleMask, platform::kStyleMaskFullSizeContentView);
    EXPECT_TRUE(p.titlebarAppearsTransparent);
    EXPECT_TRUE(p.movableByWindowBackground);
    EXPECT_TRUE(p.releasedWhenClosed);
  }
  // Overlays ask for no extended range: the displays drop back once the boost is gone.
  EXPECT_FALSE(builtIn->hasEdrRequester());
}

TEST_F(EclipseTest, ToggleTwiceTurnsItOffAgain) {
  post(names::clickedEclipseInMenuBar);
  // auto deduces a value here, so this copy keeps the window handles after the second toggle
  // empties the manager's list.
  const auto overlays = engine->eclipse().eclipseWindows();
  posted.clear();

  post(names::clickedEclipseInMenuBar);

  for (const auto& w : overlays) {
    EXPECT_TRUE(w->isClosed());
    // Closing through the toggle leaves releasedWhenClosed false, where the shown overlays had it
    // true.
    EXPECT_FALSE(w->props().releasedWhenClosed);
  }
  EXPECT_TRUE(engine->eclipse().eclipseWindows().empty());
  EXPECT_EQ(engine->orvaneState(), OrvaneState::off);
  EXPECT_EQ(defaults().exactBool("eclipseEnabled"), false);
  EXPECT_EQ(defaults().exactBool("hasEnabledEclipseOnce"), true);
  // Turning Eclipse off posts no state change at all.
  EXPECT_TRUE(posted.empty());
}

TEST_F(EclipseTest, StoredFlagFromAnEarlierRunIsResetOnlyWhenEclipseIsFirstUsed) {
  defaults().set("eclipseEnabled", true);
  // The second engine runs on the same simulated Mac and so reads the flag set just above.
  auto fresh = OrvaneMain::create(mac->platform());
  fresh->requestEnable();  // an enable is a first use: it turns Eclipse off
  EXPECT_EQ(defaults().exactBool("eclipseEnabled"), false);

  defaults().set("eclipseEnabled", true);
  // eclipseIfCreated does not create the manager, so the stored flag survives until the eclipse()
  // call below creates it and resets the flag.
  EXPECT_EQ(engine->eclipseIfCreated(), nullptr);
  EXPECT_EQ(defaults().exactBool("eclipseEnabled"), true);
  engine->eclipse();
  EXPECT_EQ(defaults().exactBool("eclipseEnabled"), false);
}

TEST_F(EclipseTest, WithoutScreensEveryToggleTurnsEclipseOnAgain) {
  mac->displays().remove(1);
  mac->displays().remove(3);
  // runReady delivers the removals, so the toggles below find no screen to cover.
  mac->runReady();

  post(names::clickedEclipseInMenuBar);
  // Both toggles end in eclipseMode: the log shows a stop from off and then one from eclipseMode,
  // so with no overlays the second click turns Eclipse on again instead of off.
  post(names::clickedEclipseInMenuBar);

  EXPECT_TRUE(engine->eclipse().eclipseWindows().empty());
  EXPECT_EQ(engine->orvaneState(), OrvaneState::eclipseMode);
  EXPECT_EQ(defaults().exactBool("eclipseEnabled"), true);
  EXPECT_EQ(linesStartingWith("orvane stop requested"),
            (std::vector<std::string>{"orvane stop requested state=off",
                                      "orvane stop requested state=eclipseMode"}));
}

TEST_F(EclipseTest, RebuildAfterAnArrangementChangeCoversTheNewScreensAndStaysOn) {
  post(names::clickedEclipseInMenuBar);
  mac->displays().remove(3);
  mac->addScreen(sim::ScreenSpec::ordinary(5, "Office Monitor", {1512, 0, 1920, 1080}));
  // Screen 3 goes away and screen 5 appears at its position; runReady delivers the change before
  // the rebuild.
  mac->runReady();

  // rebuild is called directly, so the overlays follow the new arrangement without a second
  // toggle.
  engine->eclipse().rebuild();

  const auto overlays = engine->eclipse().eclipseWindows();
  ASSERT_EQ(overlays.size(), 2u);
  EXPECT_EQ(overlays[1]->frame(), (platform::Rect{1512, 0, 1920, 1080}));
  EXPECT_EQ(defaults().exactBool("eclipseEnabled"), true);
  EXPECT_EQ(engine->orvaneState(), OrvaneState::eclipseMode);
  // Two live windows in all means the overlay for the removed screen 3 did not survive the
  // rebuild.
  EXPECT_EQ(mac->windows().liveWindows().size(), 2u);

  post(names::clickedEclipseInMenuBar);
  EXPECT_TRUE(engine->eclipse().eclipseWindows().empty());
  EXPECT_EQ(engine->orvaneState(), OrvaneState::off);
}

}  // namespace
}  // namespace orvane::testing

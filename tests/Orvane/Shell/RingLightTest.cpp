/*
 * Tests the ring light, a lit frame drawn around each screen in a borderless window that ignores
 * the mouse. The first tests check RingLightView's static rules: thickness and tone read from
 * preferences, the ring's shape and colour, and the bands near top and bottom edges where a
 * pointer fades the ring. They also check the gates that ignore small changes. The fixture-based
 * tests launch the shell and switch the ring from the status menu. They then follow its windows,
 * shape layers, pointer timers and shared extended-range layer through sliders, pointer moves,
 * menu sessions and switching off.
 */
#include <gtest/gtest.h>

#include "Orvane/Shell/RingLight.h"
#include "Orvane/Shell/RingLightNSView.h"
#include "ShellFixture.h"

namespace orvane::testing {
namespace {

using platform::Point;
using platform::Rect;
using platform::Rgba;

TEST(RingLightView, StoredSettingsInUse) {
  // The store is reused across cases, so each case writes both keys or clears everything.
  sim::InMemoryPreferences store;
  struct Case {
    std::optional<platform::PrefValue> stored;
    double thickness;
    double tone;
  };
  // Missing, zero, negative, non-numeric and infinite values fall back to thickness 80 and tone 0.
  // A positive value passes through for both, so the tone is not clamped here.
  const Case cases[] = {
      {std::nullopt, 80, 0},
      {platform::PrefValue{0.0}, 80, 0},
      {platform::PrefValue{-5.0}, 80, 0},
      {platform::PrefValue{std::int64_t{-1}}, 80, 0},
      {platform::PrefValue{0.5}, 0.5, 0.5},
      {platform::PrefValue{120.0}, 120, 120},
      {platform::PrefValue{std::string("42")}, 42, 42},  // read directly: numeric texts count
      {platform::PrefValue{std::string("thick")}, 80, 0},
      {platform::PrefValue{std::numeric_limits<double>::infinity()}, 80, 0},
  };
  for (const auto& c : cases) {
    if (c.stored) {
      store.set("ringLightThickness", *c.stored);
      store.set("ringLightTone", *c.stored);
    } else {
      store.clear();
    }
    // Both readers see the same stored value, so one case checks both.
    EXPECT_DOUBLE_EQ(RingLightView::thicknessInUse(store), c.thickness);
    EXPECT_DOUBLE_EQ(RingLightView::toneInUse(store), c.tone);
  }
}

TEST(RingLightView, ShapeAndColour) {
  // The inner radius falls from 34 at thickness 20 to 10 at 100, then grows again to 15 at 150.
  EXPECT_DOUBLE_EQ(RingLightView::innerCornerRadius(80), 16);
  EXPECT_DOUBLE_EQ(RingLightView::innerCornerRadius(150), 15);
  EXPECT_DOUBLE_EQ(RingLightView::innerCornerRadius(20), 34);
  EXPECT_DOUBLE_EQ(RingLightView::innerCornerRadius(100), 10);  // where the two rules meet

  // Tone lowers only the blue channel, to 1 − tone, so 0 is white, 1 is yellow and anything above
  // 1 stays yellow.
  EXPECT_EQ(RingLightView::toneColor(0), Rgba::white());
  EXPECT_EQ(RingLightView::toneColor(1), (Rgba{1, 1, 0, 1}));
  EXPECT_EQ(RingLightView::toneColor(0.5), (Rgba{1, 1, 0.5, 1}));
  EXPECT_EQ(RingLightView::toneColor(3), (Rgba{1, 1, 0, 1}));

  const auto ring = RingLightView::ringShape({0, 0, 1512, 982}, 80, 0.25);
  EXPECT_EQ(ring.outer, (Rect{0, 0, 1512, 982}));
  EXPECT_DOUBLE_EQ(ring.outerCornerRadius, 40);
  // The inner rect is inset by the thickness on each side: 1512 − 160 = 1352 and 982 − 160 = 822.
  EXPECT_EQ(ring.inner, (Rect{80, 80, 1352, 822}));
  EXPECT_DOUBLE_EQ(ring.innerCornerRadius, 16);
  // Blue is 1 − 0.25 = 0.75.
  EXPECT_EQ(ring.fill, (Rgba{1, 1, 0.75, 1}));
}

TEST(RingLightView, FadeBands) {
  // A screen lying right of another, with thickness 80. Its fade bands run from y 0 to 80 and from
  // 1612 to 1692, band edges included.
  const Rect screen{1512, 0, 3008, 1692};
  struct Case {
    Point pointer;
    double opacity;
  };
  // The left and right bands do not fade, and a pointer just outside the screen leaves its ring
  // fully shown.
  const Case cases[] = {
      {{2000, 0}, 0},          // bottom edge
      {{2000, 80}, 0},         // the band's inner edge counts
      {{2000, 80.01}, 1},
      {{2000, 1612}, 0},       // top band's inner edge
      {{2000, 1611.99}, 1},
      {{2000, 1692}, 0},       // top edge
      {{1512, 900}, 1},        // left band
      {{4520, 900}, 1},        // right band
      {{1512, 0}, 0},          // corner
      {{4520, 1692}, 0},
      {{1511.9, 10}, 1},       // another screen
      {{2000, -1}, 1},
      {{2000, 1692.1}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RingLightView::targetOpacity(c.pointer, screen, 80), c.opacity) << c.pointer.x << "," << c.pointer.y;
  }
}

TEST(RingLightView, Gates) {
  // Thickness must move by more than 0.1 to count. Tone counts a change of 0.02 but not 0.009, and
  // opacity ignores a change of 0.005.
  EXPECT_FALSE(RingLightView::borderWidthChanged(80, 80.1));
  EXPECT_TRUE(RingLightView::borderWidthChanged(80, 80.11));
  EXPECT_FALSE(RingLightView::toneChanged(0.5, 0.509));
  EXPECT_TRUE(RingLightView::toneChanged(0.5, 0.52));
  EXPECT_FALSE(RingLightView::opacityChanged(1, 0.995));
  EXPECT_TRUE(RingLightView::opacityChanged(1, 0));
}

class RingLightTest : public ShellTest {
 protected:
  // Each test starts from a launched shell with the ring off.
  RingLightTest() { launch(); }

  platform::Preferences& defaults() { return mac->preferences().standard(); }
  std::vector<sim::SimWindowRef> ringWindows() {
    std::vector<sim::SimWindowRef> out;
    for (const auto& w : mac->windows().liveWindows()) {
      // Ring windows are picked out by level, by ignoring the mouse and by having no identifier.
      if (w->props().level == 1000 && w->props().ignoresMouseEvents && w->identifier().empty()) out.push_back(w);
    }
    return out;
  }
  std::shared_ptr<RingLightNSView> ringView(std::size_t index) {
    // at() throws if the index is past the windows made.
    return delegate->ringLight().ringLightWindows()->at(index).layerView->nsView();
  }
  sim::SimShapeLayer& layer(std::size_t index) {
    // Each ring view must carry exactly one shape layer.
    auto layers = mac->shapeLayers().layersOn(*ringView(index)->view());
    EXPECT_EQ(layers.size(), 1u);
    return *layers.at(0);
  }
  // Picks whichever of the two items the menu shows, so the same call turns the ring on or off.
  bool toggle() { return pick({"Ring Light", "Enable Ring Light"}) || pick({"Ring Light", "Disable Ring Light"}); }
};

TEST_F(RingLightTest, OneWindowPerScreenWithItsRing) {
  // Thickness 100 and tone 1 should give inner radius 10 and a yellow fill.
  defaults().set("ringLightThickness", 100.0);
  defaults().set("ringLightTone", 1.0);
  ASSERT_TRUE(pick({"Ring Light", "Enable Ring Light"}));
  EXPECT_EQ(defaults().exactBool("ringLightEnabled"), true);
  const auto windows = ringWindows();
  // One window per screen of the launched shell, in the order builtIn, pro.
  ASSERT_EQ(windows.size(), 2u);
  const sim::SimScreenRef screens[] = {builtIn, pro};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto& w = windows[i];
    EXPECT_EQ(w->frame(), screens[i]->frame());
    EXPECT_TRUE(w->isVisible());
    // Each window records a single order-front call.
    EXPECT_EQ(w->orderFrontCalls(), (std::vector<std::string>{"key"}));
    const auto& props = w->props();
    EXPECT_EQ(props.backgroundColor, Rgba::clear());
    EXPECT_FALSE(props.opaque);
    EXPECT_FALSE(props.hasShadow);
    EXPECT_DOUBLE_EQ(props.alphaValue, 1);
    EXPECT_EQ(props.collectionBehavior, 273u);
    EXPECT_EQ(w->init().styleMask, platform::kStyleMaskBorderless);

    auto view = ringView(i);
    EXPECT_EQ(view->view()->window(), w.get());
    EXPECT_EQ(view->view()->frame(), (Rect{0, 0, screens[i]->frame().width, screens[i]->frame().height}));
    const auto ring = layer(i).ring();
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->outer, view->view()->bounds());
    EXPECT_DOUBLE_EQ(ring->innerCornerRadius, 10);
    EXPECT_EQ(ring->fill, (Rgba{1, 1, 0, 1}));
    EXPECT_DOUBLE_EQ(layer(i).opacity(), 1);
    // findRingLightView reaches the ring view from its window's content view.
    EXPECT_EQ(delegate->ringLight().findRingLightView(*w->contentView()), view);
  }
  // The "Orvane" look lies over the ring: its extended-range layer sits in the newest window
  // (there is one layer for the process) and blends by multiplying.
  auto shared = metal.sharedLayer();
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->layerConfig().compositingFilter, "multiplyBlendMode");
  // The process has one shared layer, and it sits in the second, newest window.
  EXPECT_EQ(shared->window(), windows[1].get());

  // The menu says so.
  EXPECT_NE(openMenu().find("  Disable Ring Light\n"), std::string::npos);
}

TEST_F(RingLightTest, PointerNearTopOrBottomFadesItsScreensRingOnly) {
  ASSERT_TRUE(toggle());
  // y 30 lies in the 80-point bottom band of the built-in screen.
  mac->input().setMouseLocation({700, 30});  // bottom band of the built-in panel
  // Advancing 100 ms lets the pointer check run.
  mac->advance(std::chrono::milliseconds(100));
  EXPECT_DOUBLE_EQ(layer(0).opacity(), 0);
  ASSERT_TRUE(layer(0).lastAnimation());
  // The fade lasts 300 ms, so 150 ms later the presented opacity is halfway, at 0.5.
  EXPECT_EQ(layer(0).lastAnimation()->duration, std::chrono::milliseconds(300));
  EXPECT_DOUBLE_EQ(layer(1).opacity(), 1);
  // The other screen's ring was never animated.
  EXPECT_FALSE(layer(1).lastAnimation());
  mac->advance(std::chrono::milliseconds(150));
  EXPECT_NEAR(layer(0).presentedOpacity(), 0.5, 1e-9);  // halfway through the fade
  mac->advance(std::chrono::milliseconds(150));
  EXPECT_DOUBLE_EQ(layer(0).presentedOpacity(), 0);

  mac->input().setMouseLocation({10, 500});  // left band: stays visible
  mac->advance(std::chrono::milliseconds(100));
  // In the left band the ring comes back to 1.
  EXPECT_DOUBLE_EQ(layer(0).opacity(), 1);

  mac->input().setMouseLocation({2000, 1692});  // the Pro Display's top edge
  mac->advance(std::chrono::milliseconds(100));
  // The top edge at y 1692 counts as inside the band, so only the second screen's ring fades.
  EXPECT_DOUBLE_EQ(layer(0).opacity(), 1);
  EXPECT_DOUBLE_EQ(layer(1).opacity(), 0);
  EXPECT_DOUBLE_EQ(ringView(1)->currentOpacity(), 0);

  // The check waits while a menu is open.
  mac->input().setMouseLocation({2000, 800});
  // A second passes inside the session while the pointer sits mid-screen, yet opacity stays 0.
  openMenu([&](sim::SimMenuSession& session) {
    session.advance(std::chrono::seconds(1));
    EXPECT_DOUBLE_EQ(layer(1).opacity(), 0);
  });
  mac->advance(std::chrono::milliseconds(100));
  // Once the menu closes, the next check restores the ring.
  EXPECT_DOUBLE_EQ(layer(1).opacity(), 1);
}

TEST_F(RingLightTest, SlidersStoreAlwaysAndRedrawPastTheirGates) {
  // Off: the value is stored and nothing is drawn.
  openMenu([](sim::SimMenuSession& session) { session.moveSlider({"Ring Light", "Thickness"}, 100); });
  EXPECT_EQ(defaults().object("ringLightThickness"), platform::PrefValue{100.0});
  EXPECT_TRUE(mac->shapeLayers().allLayers().empty());

  ASSERT_TRUE(toggle());
  // Counting redraws from here shows whether the next slider moves draw.
  const int drawn = layer(0).ringChanges();
  openMenu([](sim::SimMenuSession& session) {
    session.moveSlider({"Ring Light", "Thickness"}, 100.05);
    session.moveSlider({"Ring Light", "Tone"}, 0.005);
  });
  // The store takes every slider value, even one under the gate.
  EXPECT_DOUBLE_EQ(defaults().doubleValue("ringLightThickness"), 100.05);
  // Changes of 0.05 and 0.005 stay under the gates, so the view keeps 100 and 0 and draws nothing.
  EXPECT_DOUBLE_EQ(ringView(0)->borderWidth(), 100);
  EXPECT_DOUBLE_EQ(ringView(0)->tone(), 0);
  EXPECT_EQ(layer(0).ringChanges(), drawn);

  // Small steps count once they add up beyond the gate; the slider keeps to its range.
  openMenu([](sim::SimMenuSession& session) {
    session.moveSlider({"Ring Light", "Thickness"}, 100.15);
    session.moveSlider({"Ring Light", "Tone"}, 7);
  });
  // 100.15 is 0.15 from the drawn 100, past the 0.1 gate.
  EXPECT_DOUBLE_EQ(ringView(0)->borderWidth(), 100.15);
  // The tone slider clamps 7 to 1, and the clamped value is what gets stored.
  EXPECT_DOUBLE_EQ(ringView(0)->tone(), 1);
  EXPECT_DOUBLE_EQ(defaults().doubleValue("ringLightTone"), 1);
  EXPECT_GT(layer(0).ringChanges(), drawn);
  // The second screen's ring turned yellow too.
  EXPECT_EQ(layer(1).ring()->fill, (Rgba{1, 1, 0, 1}));
  EXPECT_NE(openMenu().find("  Thickness [slider 20...150 = 100.15]\n"), std::string::npos);
}

TEST_F(RingLightTest, SwitchingOffCleansUpEveryWindow) {
  // Timers already alive before the ring is turned on.
  const std::size_t timersBefore = mac->loop().liveTimerCount();
  ASSERT_TRUE(toggle());
  const auto windows = ringWindows();
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(mac->loop().liveTimerCount(), timersBefore + 2);  // one pointer check per view
  ASSERT_TRUE(toggle());

  EXPECT_EQ(defaults().exactBool("ringLightEnabled"), false);
  // The optional holding the windows is emptied.
  EXPECT_FALSE(delegate->ringLight().ringLightWindows().has_value());
  EXPECT_TRUE(ringWindows().empty());
  for (const auto& w : windows) {
    EXPECT_TRUE(w->isClosed());
    // Closing also removes each content view.
    EXPECT_EQ(w->contentView(), nullptr);
  }
  EXPECT_TRUE(mac->shapeLayers().attachedLayers().empty());
  EXPECT_EQ(metal.sharedLayer()->superview(), nullptr);  // the extended-range layer was taken out
  mac->advance(std::chrono::seconds(1));
  // A second later both pointer timers are gone.
  EXPECT_EQ(mac->loop().liveTimerCount(), timersBefore);
}

TEST_F(RingLightTest, ScreensAddedLaterAreNotFollowed) {
  ASSERT_TRUE(toggle());
  mac->addScreen(sim::ScreenSpec::ordinary(7, "Side Monitor", {4520, 0, 1920, 1080}));
  // A screen added while the ring is on gets no window.
  mac->runReady();
  EXPECT_EQ(ringWindows().size(), 2u);
  ASSERT_TRUE(toggle());
  ASSERT_TRUE(toggle());
  // Turning off and on again covers the third screen.
  EXPECT_EQ(ringWindows().size(), 3u);
}

TEST_F(RingLightTest, NoScreensStillStoresTrue) {
  // Both screens the shell started with are removed before turning on.
  mac->displays().remove(1);
  mac->displays().remove(3);
  mac->runReady();
  ASSERT_TRUE(toggle());
  // The flag is stored as on although no window could be made.
  EXPECT_EQ(defaults().exactBool("ringLightEnabled"), true);
  EXPECT_FALSE(delegate->ringLight().ringLightWindows().has_value());
  EXPECT_TRUE(ringWindows().empty());
  ASSERT_TRUE(toggle());
  EXPECT_EQ(defaults().exactBool("ringLightEnabled"), false);
}

TEST_F(RingLightTest, OffAtEveryLaunch) {
  ASSERT_TRUE(toggle());
  // Destroying the delegate closes the ring windows.
  delegate.reset();
  EXPECT_TRUE(ringWindows().empty());
  delegate = std::make_unique<AppDelegate>(mac->platform(), engine);
  // A new delegate stores the flag as off, whatever was stored before.
  EXPECT_EQ(defaults().exactBool("ringLightEnabled"), false);
}

}  // namespace
}  // namespace orvane::testing

/*
 * Checks the per-display trigger windows that the engine opens when HDR headroom is requested,
 * against a simulated Mac. Each test drives the engine through requestEnable, requestHDRHeadroom
 * or a posted menu-bar toggle. It then advances the simulated clock or drains the main loop with
 * runReady. Finally it reads back window frames and properties, layer settings, live timer counts,
 * the call trace and log lines. The useWhiteFallback preference chooses between a Metal EDR view
 * redrawn on a timer and a fallback video player.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "EngineFixture.h"

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;
using platform::PlayerStatus;
using platform::Rect;

// The helpers find a trigger window by display ID and reach the simulated window behind it.
class TriggerWindowTest : public EngineTest {
 protected:
  // Only windows opened after this call are affected, so tests set it before enabling or
  // requesting headroom.
  void useFallbackVideo() { mac->preferences().standard().set("useWhiteFallback", true); }
  std::shared_ptr<FloaterWindow> trigger(platform::DisplayId id) const {
    auto it = engine->hdrVideoWindows().find(id);
    // Returns null instead of throwing, so a test can assert that no window exists for a display.
    return it == engine->hdrVideoWindows().end() ? nullptr : it->second;
  }
  sim::SimWindowRef simWindow(const std::shared_ptr<FloaterWindow>& floater) const {
    // Yields null if the window is not a sim::SimWindow; callers here dereference the result
    // without checking.
    return std::dynamic_pointer_cast<sim::SimWindow>(floater->windowRef());
  }
  // Matches whole log lines without their timestamps, so a test can tell how often a message
  // appeared, not just whether it did.
  std::size_t countLines(std::string_view line) const {
    auto lines = untimedLogLines();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
  }
};

TEST_F(TriggerWindowTest, TriggerWindowSitsInTheTopRightCornerWithOverlayProperties) {
  struct Case {
    bool fallback;
    double side;
    int videoState;
  };
  // Both modes run in one engine and one log, so the checks after the loop see one line from the
  // Metal pass and one from the fallback pass.
  for (const Case c :
       {Case{false, 1, FloaterWindow::kMetalStarted}, Case{true, 5, FloaterWindow::kPlayerAttached}}) {
    SCOPED_TRACE(c.fallback ? "fallback video" : "metal");
    mac->preferences().standard().set("useWhiteFallback", c.fallback);
    engine->requestEnable();

    const auto floater = trigger(3);
    ASSERT_TRUE(floater);
    const auto window = simWindow(floater);
    // For Metal, side 1 gives {4519, 1691, 1, 1}, the frame logged below; for the fallback, side 5
    // gives {4515, 1687, 5, 5}.
    EXPECT_EQ(window->frame(), (Rect{4520 - c.side, 1692 - c.side, c.side, c.side}));
    EXPECT_EQ(simWindow(trigger(1))->frame(), (Rect{1512 - c.side, 982 - c.side, c.side, c.side}));
    EXPECT_EQ(window->kind(), platform::WindowKind::Floater);
    EXPECT_EQ(window->identifier(), "orvane-hdr-3");
    EXPECT_EQ(floater->videoState, c.videoState);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->orderFrontCalls().front(), "regardless");

    const auto& p = window->props();
    EXPECT_EQ(p.backgroundColor, platform::Rgba::clear());
    EXPECT_FALSE(p.hasShadow);
    EXPECT_FALSE(p.opaque);
    EXPECT_TRUE(p.ignoresMouseEvents);
    EXPECT_EQ(p.level, 1000);
    EXPECT_EQ(p.collectionBehavior, 337u);
    EXPECT_FALSE(p.canHide);
    EXPECT_FALSE(p.hidesOnDeactivate);
    EXPECT_EQ(p.styleMask, platform::kStyleMaskBorderless);
  }
  EXPECT_TRUE(logHas(
      "HDR headroom requested display=3 \"Pro Display XDR\" mode=metal edr current=1.000 potential=10.000 "
      "reference=0.000 headroom=0.650 requestedGamma=1.650 frame={{4519, 1691}, {1, 1}}"));
  EXPECT_TRUE(logHas("HDR fallback video attached display=1 bounds={{0, 0}, {5, 5}} paused=true"));
}

TEST_F(TriggerWindowTest, MetalTriggerAsksForExtendedRangeAndRedrawsEveryFifthOfASecond) {
  engine->requestEnable();
  auto view = simWindow(trigger(1))->simContentView();
  ASSERT_TRUE(view);
  const auto& config = view->layerConfig();
  EXPECT_TRUE(config.wantsExtendedDynamicRangeContent);
  EXPECT_EQ(config.pixelFormat, platform::kPixelFormatRGBA16Float);
  EXPECT_EQ(config.colorSpace, "kCGColorSpaceExtendedLinearSRGB");
  EXPECT_FALSE(config.opaque);
  EXPECT_EQ(config.compositingFilter, "softLightBlendMode");
  EXPECT_EQ(config.backgroundColor, platform::Rgba::white());
  EXPECT_EQ(view->drawableSize(), (platform::Size{2, 2}));  // 1 point at scale 2

  mac->advance(1s);

  // One second gives the first frame plus five timer frames, one every 200 ms; the success line
  // below is still counted only once.
  ASSERT_EQ(view->presentedFrameCount(), 6u);
  EXPECT_EQ(view->recentFrames().back().clear, (platform::Rgba{1.6, 1.6, 1.6, 1.0}));
  EXPECT_EQ(countLines("rendered Metal EDR trigger for display 1 edrContent=true"), 1u);
  EXPECT_GT(builtIn->edrCurrent(), 1.0);  // the display opened its headroom
}

TEST_F(TriggerWindowTest, FailedFirstFrameIsLoggedAndTheTimerStillRuns) {
  mac->windows().failNextFrames(1);
  engine->requestHDRHeadroom(builtIn);
  EXPECT_TRUE(logHas("ERROR could not render Metal EDR trigger for display 1"));
  EXPECT_EQ(countLines("rendered Metal EDR trigger for display 1 edrContent=true"), 0u);

  mac->advance(600ms);

  // After the failed first frame, the ticks at 200, 400 and 600 ms present three frames, and only
  // the first success is logged.
  EXPECT_EQ(simWindow(trigger(1))->simContentView()->presentedFrameCount(), 3u);
  EXPECT_EQ(countLines("rendered Metal EDR trigger for display 1 edrContent=true"), 1u);
}

TEST_F(TriggerWindowTest, RenderTimerEndsWithItsWindow) {
  engine->requestEnable();
  // Two timers, matching the trigger windows for displays 1 and 3.
  EXPECT_EQ(mac->loop().liveTimerCount(), 2u);
  auto view = simWindow(trigger(1))->simContentView();

  post(notification_names::clickedToggleInMenuBar);  // disable closes every trigger window
  mac->advance(1s);

  EXPECT_EQ(mac->loop().liveTimerCount(), 0u);
  // No timer fires during the second after the toggle, so the view keeps only its first frame.
  EXPECT_EQ(view->presentedFrameCount(), 1u);
}

TEST_F(TriggerWindowTest, TriggerViewKeepsOneTimerAndStopsWhenItLeavesItsWindow) {
  platform::WindowInit init;
  init.contentRect = {1511, 981, 1, 1};
  auto window = mac->windows().createWindow(init);
  auto view = OrvaneEDRTriggerView::make(mac->platform(), {0, 0, 1, 1});
  window->setContentView(view->view());
  window->orderFrontRegardless();

  view->startRendering();
  // Starting a second time must not add a second timer.
  view->startRendering();
  EXPECT_EQ(mac->loop().liveTimerCount(), 1u);
  EXPECT_TRUE(view->isRendering());

  // Detaching the view from its window is enough to stop rendering and drop the timer.
  window->setContentView(nullptr);
  EXPECT_FALSE(view->isRendering());
  EXPECT_EQ(mac->loop().liveTimerCount(), 0u);
}

TEST_F(TriggerWindowTest, EmptyBoundsStillGetAOnePixelDrawable) {
  auto view = OrvaneEDRTriggerView::make(mac->platform(), {0, 0, 0, 0});
  view->view()->setDrawableSize({0, 0});
  // A zero-sized bound is clamped to a 1×1 drawable.
  view->updateDrawableSize();
  EXPECT_EQ(view->view()->drawableSize(), (platform::Size{1, 1}));
}

TEST_F(TriggerWindowTest, SecondRequestReplacesTheWindowAfterDetachingItsVideo) {
  useFallbackVideo();
  engine->requestHDRHeadroom(builtIn);
  const auto first = trigger(1);
  const auto firstWindow = simWindow(first);
  mac->trace().clear();

  engine->requestHDRHeadroom(builtIn);

  // The new window is created and framed before the old one's media observer is removed and the
  // old window closed; only then is the new window named, ordered front and given its player.
  EXPECT_TRUE(
      mac->trace().inOrder({"win.create floater", "win.frame", "media.unobserve", "win.close orvane-hdr-1",
                            "win.id orvane-hdr-1", "win.frontRegardless orvane-hdr-1", "media.player"}));
  EXPECT_TRUE(firstWindow->isClosed());
  EXPECT_FALSE(firstWindow->props().releasedWhenClosed);
  EXPECT_FALSE(first->hdrPlayer);
  EXPECT_NE(trigger(1), first);
  EXPECT_EQ(liveWindows("orvane-hdr-1").size(), 1u);
  // Exactly one observer is left, the new window's, so the replaced player leaves none behind.
  EXPECT_EQ(mac->media().liveObserverCount(), 1u);
}

TEST_F(TriggerWindowTest, ScreenWithoutDisplayIdGetsNoTriggerWindow) {
  auto spec = sim::ScreenSpec::builtInXdr(9, {-1512, 0, 1512, 982});
  spec.displayId.reset();
  auto screen = mac->addScreen(spec);

  engine->requestHDRHeadroom(screen);

  EXPECT_TRUE(engine->hdrVideoWindows().empty());
  EXPECT_TRUE(logHas("ERROR HDR headroom skipped, no display ID for Built-in Retina Display"));
  // Beyond adding nothing to the map, no simulated window is shown at all.
  for (const auto& w : mac->windows().allWindows()) EXPECT_FALSE(w->isVisible());
}

TEST_F(TriggerWindowTest, FallbackVideoStatusArrivesFromAnotherThreadAndIsRecordedOnTheMainLoop) {
  useFallbackVideo();
  engine->requestEnable();
  const auto players = mac->media().players();
  ASSERT_EQ(players.size(), 2u);
  // Players are created in display order, so players[0] belongs to display 1 and players[1] to
  // display 3.
  ASSERT_EQ(trigger(1)->hdrPlayer, players[0]);

  mac->media().setStatus(players[0], PlayerStatus::ReadyToPlay);
  mac->media().setStatus(players[1], PlayerStatus::Failed);
  // The status change is queued for the main loop rather than applied on the calling thread.
  EXPECT_EQ(trigger(1)->videoState, FloaterWindow::kPlayerAttached);  // not before the main loop runs

  mac->runReady();

  EXPECT_EQ(trigger(1)->videoState, FloaterWindow::kPlayerReady);
  EXPECT_EQ(trigger(3)->videoState, FloaterWindow::kPlayerFailed);
  EXPECT_TRUE(logHas("HDR fallback video ready display=1"));
  EXPECT_TRUE(logHas("ERROR HDR fallback video failed display=3 status=2"));
}

TEST_F(TriggerWindowTest, StatusOfAPlayerWhoseWindowIsGoneTouchesNoWindow) {
  useFallbackVideo();
  engine->requestEnable();
  const auto player = mac->media().players()[0];
  // The status is queued before the windows close, so it is handled after its window is gone.
  mac->media().setStatus(player, PlayerStatus::Failed);  // on its way to the main loop...
  post(notification_names::clickedToggleInMenuBar);      // ...while the windows close

  mac->runReady();

  EXPECT_EQ(mac->media().liveObserverCount(), 0u);
  // With the window gone, the failure is still logged, but it carries display=0.
  EXPECT_TRUE(logHas("ERROR HDR fallback video failed display=0 status=2"));
}

TEST_F(TriggerWindowTest, FallbackVideoThatCannotBeShownLeavesTheWindowOpen) {
  struct Case {
    const char* name;
    std::function<void(sim::SimMac&)> arrange;
    int videoState;
    const char* error;
  };
  const Case cases[] = {
      {"no video resource", [](sim::SimMac& m) { m.bundle().setResource("hdr_black.mov", std::nullopt); },
       FloaterWindow::kVideoNotAttached, "ERROR HDR fallback video missing from the app bundle"},
      {"no layer", [](sim::SimMac& m) { m.windows().setLayerCreationFails(true); },
       FloaterWindow::kPlayerAttached, "ERROR HDR fallback video layer was not created"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own SimMac, log environment and engine, so a missing resource or a layer
    // failure cannot leak into the fixture's Mac.
    auto mac2 = std::make_unique<sim::SimMac>();
    ScopedTechnicalLogEnvironment log({&mac2->files(), &mac2->loop()});
    auto screen = mac2->addBuiltInXdr();
    mac2->preferences().standard().set("useWhiteFallback", true);
    c.arrange(*mac2);
    auto engine2 = EngineUnderTest::create(mac2->platform());

    engine2->requestHDRHeadroom(screen);

    // at() throws if no window was opened for display 1, which fails the case.
    const auto& floater = engine2->hdrVideoWindows().at(1);
    EXPECT_EQ(floater->videoState, c.videoState);
    EXPECT_TRUE(floater->window().isVisible());
    EXPECT_NE(readTechnicalLog().find(c.error), std::string::npos);
    auto content = std::dynamic_pointer_cast<sim::SimView>(floater->window().contentView());
    ASSERT_TRUE(content);
    // In both failure cases the window stays shown but holds no player.
    EXPECT_TRUE(content->players().empty());
  }
}

}  // namespace
}  // namespace orvane::testing

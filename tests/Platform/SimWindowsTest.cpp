/*
 * Tests SimMac's simulated windows, layers, media, alerts, trace, screen lock, files and
 * workspace. A window takes its screen from the largest overlap, and closing a window detaches its
 * content view. Layers record the frames they present and can be made to fail. Alert completions,
 * lock changes and workspace options reach observers as main-loop tasks, while a player status
 * observer runs on another thread and posts its own work to the loop.
 */
#include "Platform/Sim/SimMac.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using orvane::platform::AlertResponse;
using orvane::platform::AlertSpec;
using orvane::platform::PlayerStatus;
using orvane::platform::Rect;
using orvane::platform::RunLoopMode;
using orvane::platform::Timer;
using orvane::platform::WindowInit;
using orvane::platform::WindowKind;
using orvane::sim::SimMac;

namespace {

TEST(SimWindows, ScreenIsTheLargestOverlapAndNoneAfterItsScreenIsRemoved) {
  auto mac = SimMac::portableWithXdr();
  auto pro = mac->addProDisplayXdr();  // (1512, 0, 3008, 1692)

  struct Case {
    Rect frame;
    std::optional<orvane::platform::DisplayId> expected;
  };
  for (const Case& c : {Case{{1400, 0, 200, 100}, 1},  // 112 points wide on the built-in panel, 88 on the Pro
                        Case{{1450, 0, 200, 100}, 3},  // 62 against 138
                        Case{{1511, 981, 1, 1}, 1},    // the built-in panel's top-right point
                        Case{{-500, -500, 10, 10}, std::nullopt}}) {
    auto w = mac->windows().createWindow(WindowInit{.contentRect = c.frame});
    auto s = w->screen();
    if (c.expected) {
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->displayId(), c.expected);
    } else {
      EXPECT_EQ(s, nullptr);
    }
  }

  auto onPro = mac->windows().createWindow(WindowInit{.contentRect = {100, 100, 50, 50}, .screen = pro});
  EXPECT_EQ(onPro->frame(), (Rect{1612, 100, 50, 50})) << "content rect is relative to the given screen";
  // The two windows on display 3 are the second case's window and onPro.
  EXPECT_EQ(mac->windows().windowsOn(3).size(), 2u);
  mac->displays().remove(3);
  EXPECT_EQ(onPro->screen(), nullptr);
  EXPECT_TRUE(mac->windows().windowsOn(3).empty());
}

TEST(SimWindows, ClosingDetachesTheContentViewSoItsRenderTimerStops) {
  auto mac = SimMac::portableWithXdr();
  auto window =
      mac->windows().createWindow(WindowInit{.contentRect = {1511, 981, 1, 1}, .kind = WindowKind::Floater});
  auto view = mac->windows().makeLayerView({0, 0, 1, 1});

  // As the engine's trigger view does: a render timer that stops when the view leaves its window.
  std::shared_ptr<Timer> timer;
  int frames = 0;
  std::vector<orvane::platform::Window*> moves;
  std::weak_ptr<orvane::platform::GpuLayerView> weak = view;
  // The handler stops the render timer when the view leaves its window, which the window reports
  // with nullptr.
  view->setMovedToWindowHandler([&, weak](orvane::platform::Window* w) {
    moves.push_back(w);
    if (w == nullptr && timer) timer->invalidate();
  });
  window->setContentView(view);
  window->orderFrontRegardless();
  // With a 200 ms period, the timer fires five times in 1 s and presents one frame each time.
  timer = mac->loop().scheduleRepeating(200ms, RunLoopMode::Common, [&, weak](Timer&) {
    if (auto v = weak.lock()) frames += v->presentClear({1.6, 1.6, 1.6, 1}) ? 1 : 0;
  });
  mac->advance(1s);
  EXPECT_EQ(frames, 5);

  window->close();
  window->close();  // harmless
  mac->advance(1s);
  EXPECT_EQ(frames, 5);
  // The first close moves the view out with nullptr; the second close adds no move.
  EXPECT_EQ(moves, (std::vector<orvane::platform::Window*>{window.get(), nullptr}));
  EXPECT_EQ(view->window(), nullptr);
  EXPECT_EQ(window->contentView(), nullptr);
  EXPECT_TRUE(window->isClosed());
  EXPECT_FALSE(window->isVisible());
  // The move handler invalidated the render timer, so no timer is left live.
  EXPECT_EQ(mac->loop().liveTimerCount(), 0u);
}

TEST(SimWindows, ALayerKeepsACountAndTheLastFewFramesAndStillRequestsExtendedRange) {
  auto mac = SimMac::portableWithXdr();
  auto view = mac->windows().makeLayerView({0, 0, 1, 1});
  orvane::platform::LayerConfig config;
  config.wantsExtendedDynamicRangeContent = true;
  view->configureLayer(config);
  auto* sim = dynamic_cast<orvane::sim::SimView*>(view.get());
  ASSERT_NE(sim, nullptr);
  // kRecentFrames bounds the record, so 3 * keep later frames push the first 1.6 frame out.
  const std::size_t keep = orvane::sim::SimView::kRecentFrames;

  EXPECT_TRUE(view->presentClear({1.6, 1.6, 1.6, 1}));  // the one frame above 1.0
  for (std::size_t i = 0; i < 3 * keep; ++i) {
    mac->advance(200ms);
    EXPECT_TRUE(view->presentClear({0.5, 0.5, 0.5, 1}));
  }

  EXPECT_EQ(sim->presentedFrameCount(), 3 * keep + 1);
  ASSERT_EQ(sim->recentFrames().size(), keep);
  // The newest frame is last, stamped with the virtual time at which it was presented.
  EXPECT_EQ(sim->recentFrames().back().at, mac->loop().monotonic());
  EXPECT_EQ(sim->recentFrames().front().clear.red, 0.5);
  EXPECT_TRUE(sim->presentsExtendedRange());  // long after that frame left the record
}

TEST(SimWindows, FramesFailWithoutAQueueOrWhenToldTo) {
  auto mac = SimMac::portableWithXdr();
  auto view = mac->windows().makeLayerView({0, 0, 1, 1});
  // The next two presents fail and the third succeeds.
  mac->windows().failNextFrames(2);
  EXPECT_FALSE(view->presentClear({1.6, 1.6, 1.6, 1}));
  EXPECT_FALSE(view->presentClear({1.6, 1.6, 1.6, 1}));
  // The optional label is stored with the recorded frame.
  EXPECT_TRUE(view->presentClear({1.6, 1.6, 1.6, 1}, "RenderFrameCommandBuffer"));
  auto* sim = dynamic_cast<orvane::sim::SimView*>(view.get());
  ASSERT_NE(sim, nullptr);
  ASSERT_EQ(sim->presentedFrameCount(), 1u);
  EXPECT_EQ(sim->recentFrames()[0].commandBufferLabel, "RenderFrameCommandBuffer");

  view->setDrawableSize({0, 0});
  EXPECT_FALSE(view->presentClear({1, 1, 1, 1})) << "no drawable for an empty drawable size";

  // Views made after the GPU is turned off have no command queue and cannot present.
  mac->windows().setGpuAvailable(false);
  auto noGpu = mac->windows().makeLayerView({0, 0, 1, 1});
  EXPECT_FALSE(noGpu->hasCommandQueue());
  EXPECT_FALSE(noGpu->presentClear({1.6, 1.6, 1.6, 1}));
}

TEST(SimWindows, PlayerStatusReachesObserversOnAnotherThread) {
  auto mac = SimMac::portableWithXdr();
  auto player = mac->media().makePlayer("/Sim/hdr_black.mov");
  std::atomic<bool> offMain{false};
  std::vector<PlayerStatus> seen;
  const auto mainThread = std::this_thread::get_id();
  const auto id = mac->media().observeStatus(player, [&](orvane::platform::VideoPlayerRef p) {
    // The observer may run off the main thread, so it only notes that and posts the real work to
    // the loop.
    offMain = std::this_thread::get_id() != mainThread;
    mac->loop().post([&seen, p] { seen.push_back(p->status()); });
  });
  // The observer has already run when setStatus returns, but the posted push waits for runReady.
  mac->media().setStatus(player, PlayerStatus::ReadyToPlay);
  EXPECT_TRUE(offMain);
  EXPECT_TRUE(seen.empty());
  mac->runReady();
  EXPECT_EQ(seen, std::vector<PlayerStatus>{PlayerStatus::ReadyToPlay});

  EXPECT_EQ(mac->media().liveObserverCount(player), 1u);
  mac->media().removeStatusObserver(player, id);
  EXPECT_EQ(mac->media().liveObserverCount(), 0u);
  // After removal, a status change reaches no observer, so seen keeps one entry.
  mac->media().setStatus(player, PlayerStatus::Failed);
  mac->runReady();
  EXPECT_EQ(seen.size(), 1u);
}

TEST(SimAlerts, ResponsesRunTheCompletionOnTheMainLoopWithButtonCodes) {
  auto mac = SimMac::portableWithXdr();
  auto pro = mac->addProDisplayXdr();
  std::vector<std::pair<int, AlertResponse>> answers;
  // Each host window covers its whole screen, so each sheet belongs to that display.
  auto hostOn = [&](orvane::sim::SimScreenRef s) {
    return mac->windows().createWindow(
        WindowInit{.contentRect = {0, 0, s->frame().width, s->frame().height}, .screen = s});
  };
  mac->alerts().beginSheet(hostOn(mac->screen(1)),
                           AlertSpec{{}, "first", "", {"OK", "Send", "Show Debug Info"}},
                           [&](AlertResponse r) { answers.emplace_back(1, r); });
  mac->alerts().beginSheet(hostOn(pro), AlertSpec{{}, "second", "", {}},
                           [&](AlertResponse r) { answers.emplace_back(2, r); });

  ASSERT_EQ(mac->alerts().pending().size(), 2u);
  // An alert given no buttons gets a single OK.
  EXPECT_EQ(mac->alerts().pending()[1].alert.buttons, std::vector<std::string>{"OK"});
  // pendingOn returns the index into pending() of the alert on display 3.
  const auto onPro = mac->alerts().pendingOn(3);
  ASSERT_TRUE(onPro.has_value());
  EXPECT_EQ(mac->alerts().pending()[*onPro].alert.messageText, "second");

  // Clicking the third button answers with 1002, as the answers below show.
  EXPECT_TRUE(mac->alerts().clickButton(0, "Show Debug Info"));
  EXPECT_TRUE(answers.empty()) << "the completion waits for the main loop";
  mac->runReady();
  // After the first alert is answered, the second alert sits at index 0. Answering it again fails
  // because nothing is left pending.
  EXPECT_TRUE(mac->alerts().respond(0, -1000));
  EXPECT_FALSE(mac->alerts().respond(0, 1000));
  mac->runReady();
  EXPECT_EQ(answers, (std::vector<std::pair<int, AlertResponse>>{{1, 1002}, {2, -1000}}));
  // shown keeps both alerts after they are answered.
  EXPECT_EQ(mac->alerts().shown().size(), 2u);
}

TEST(SimMac, TraceKeepsTheOrderOfPlatformCallsAndTracedPosts) {
  auto mac = SimMac::portableWithXdr();
  // Only posts of the listed names go into the trace.
  mac->traceNotifications({"orvaneStatusUpdated"});
  auto p = mac->platform();

  auto old =
      p.windows.createWindow(WindowInit{.contentRect = {1511, 981, 1, 1}, .kind = WindowKind::Floater});
  old->setIdentifier("orvane-hdr-1");
  auto player = p.media.makePlayer("/x.mov");
  const auto id = p.media.observeStatus(player, [](orvane::platform::VideoPlayerRef) {});
  p.media.removeStatusObserver(player, id);
  old->close();
  p.displays.restoreColorSyncSettings();
  std::array<float, 256> r{}, g{}, b{};
  std::uint32_t n = 0;
  p.displays.getTransfer(1, 256, r, g, b, n);
  p.center.post("orvaneStatusUpdated");
  p.center.post("notTraced");
  // n holds 256 from the read, so the write is traced as n=256.
  p.displays.setTransfer(1, n, r, g, b);

  // screen.add 1 comes from the mac's own built-in screen, and the close is traced with the
  // identifier set on the window.
  EXPECT_EQ(
      mac->trace().entries(),
      (std::vector<std::string>{"screen.add 1", "win.create floater", "win.id orvane-hdr-1", "media.player",
                                "media.observe", "media.unobserve", "win.close orvane-hdr-1", "gamma.restore",
                                "gamma.get 1 cap=256", "post orvaneStatusUpdated", "gamma.set 1 n=256"}));
  // inOrder matches entries by prefix: gamma.get 1 matches gamma.get 1 cap=256.
  EXPECT_TRUE(
      mac->trace().inOrder({"media.unobserve", "win.close orvane-hdr-1", "gamma.restore", "gamma.get 1"}));
  // The reverse order fails.
  EXPECT_FALSE(mac->trace().inOrder({"gamma.get", "gamma.restore"}));
}

TEST(SimMac, LockAndUnlockArriveThroughTheMainLoopInOrder) {
  auto mac = SimMac::portableWithXdr();
  std::vector<bool> heard;
  auto observation = mac->platform().screenLock.observeLockChanges(
      [&](const orvane::platform::ScreenLockChange& change) { heard.push_back(change.locked); });
  // lock changes the state at once but delivers the change as a task.
  mac->lock();
  EXPECT_TRUE(heard.empty());
  EXPECT_TRUE(mac->screenLock().isLocked());
  mac->advance(1s);
  mac->unlock();
  mac->lock();
  // Three changes made across virtual time are delivered in the order made.
  mac->runReady();
  EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(mac->trace().withPrefix("sim."), (std::vector<std::string>{"sim.lock", "sim.unlock", "sim.lock"}));
}

TEST(SimMac, FilesLiveInAPrivateFolderRemovedWithTheMac) {
  std::filesystem::path root;
  {
    SimMac mac;
    // root is kept past the SimMac so the test can check the folder is gone once the mac is
    // destroyed.
    root = mac.files().root();
    auto support = mac.files().applicationSupportDirectory();
    ASSERT_TRUE(support.has_value());
    EXPECT_TRUE(mac.files().createDirectories(*support / "Orvane"));
    EXPECT_TRUE(mac.files().replaceAtomically(*support / "Orvane" / "x.log", "hello"));
    EXPECT_EQ(mac.files().readAll(*support / "Orvane" / "x.log"), "hello");
    EXPECT_EQ(mac.files().temporaryDirectory().parent_path(), root);
    // With Application Support turned off, the lookup returns no value.
    mac.files().setApplicationSupportAvailable(false);
    EXPECT_FALSE(mac.files().applicationSupportDirectory().has_value());
  }
  EXPECT_FALSE(std::filesystem::exists(root));
}

TEST(SimWorkspace, EveryDisplayOptionsChangeIsReportedAndObserversReadTheSettingThen) {
  SimMac mac;
  auto& ws = mac.workspace();
  std::vector<bool> seen;
  auto observation = ws.observeAccessibilityDisplayOptions(
      [&](const orvane::platform::AccessibilityDisplayOptionsChange&) {
        seen.push_back(ws.accessibilityDisplayShouldInvertColors());
      });
  ws.setInvertColors(true);
  mac.runReady();
  // Every call is reported, even one that keeps the value true. The observer reads the setting at
  // delivery, so both changes in this batch see false.
  ws.setInvertColors(true);
  ws.setInvertColors(false);
  mac.runReady();
  EXPECT_EQ(seen, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(mac.center().observationCount(), 0u) << "not on the default centre";
}

}  // namespace

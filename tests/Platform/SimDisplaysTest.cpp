/*
 * Exercises the simulated displays of SimMac in virtual time: extended-range headroom, gamma
 * transfer tables, brightness and screen arrangement. The EDR tests open a trigger window with
 * openTrigger, then advance the loop to see when edrCurrent rises and falls. The gamma tests read
 * and write tables through displays() and inspect the recorded writes. The arrangement tests check
 * that changes reach observers as main-loop tasks. Each test builds its own SimMac, so no test
 * shares state with another.
 */
#include "Platform/Sim/SimMac.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

using namespace std::chrono_literals;
using orvane::platform::TransferFailure;
using orvane::platform::TransferStatus;
using orvane::platform::LayerConfig;
using orvane::platform::PlayerStatus;
using orvane::platform::Rect;
using orvane::platform::Rgba;
using orvane::platform::WindowInit;
using orvane::platform::WindowKind;
using orvane::platform::WindowRef;
using orvane::sim::EdrResponse;
using orvane::sim::identityTables;
using orvane::sim::ScreenSpec;
using orvane::sim::SimMac;
using orvane::sim::TransferTables;

namespace {

// What the engine does to ask a display for extended range: a 1x1 window in the screen's
// top-right corner holding a GPU layer that presents a clear.
struct Trigger {
  WindowRef window;
  std::shared_ptr<orvane::platform::GpuLayerView> view;
};

// Builds the trigger step by step. It creates a floater, places it at the screen's last point, and
// makes a layer view with the requested EDR flag. It sets the view as content, optionally orders
// the window front, then presents one clear. The defaults make a full request with a clear of 1.6,
// and each parameter lets a test take away one condition.
Trigger openTrigger(SimMac& mac, const Rect& screenFrame, Rgba clear = {1.6, 1.6, 1.6, 1.0},
                    bool wantsEdr = true, bool show = true) {
  Trigger t;
  t.window = mac.windows().createWindow(WindowInit{.contentRect = {0, 0, 1, 1}, .kind = WindowKind::Floater});
  // For the built-in frame this gives (1511, 981), the same point other tests pass by hand as the
  // panel's top-right corner.
  t.window->setFrame({screenFrame.maxX() - 1, screenFrame.maxY() - 1, 1, 1}, true);
  t.view = mac.windows().makeLayerView({0, 0, 1, 1});
  LayerConfig config;
  config.wantsExtendedDynamicRangeContent = wantsEdr;
  t.view->configureLayer(config);
  t.window->setContentView(t.view);
  if (show) t.window->orderFrontRegardless();
  t.view->presentClear(clear);
  return t;
}

// Each case below removes exactly one condition from the trigger, and none may raise the display.
// Then the default rise delay is pinned to 500 ms by checking at 499 ms and at 500 ms.
TEST(SimDisplaysEdr, RisesOnlyForALiveRequesterOnThatDisplayAndFallsWhenTheLastGoes) {
  auto mac = SimMac::portableWithXdr();
  auto builtIn = mac->screen(1);
  auto pro = mac->addProDisplayXdr();
  const Rect builtInFrame = builtIn->frame();

  struct Case {
    const char* what;
    Rgba clear;
    bool wantsEdr;
    bool show;
  };
  for (const Case& c : {Case{"clear at 1.0", {1.0, 1.0, 1.0, 1.0}, true, true},
                        Case{"layer without extended range", {1.6, 1.6, 1.6, 1.0}, false, true},
                        Case{"window never shown", {1.6, 1.6, 1.6, 1.0}, true, false}}) {
    auto t = openTrigger(*mac, builtInFrame, c.clear, c.wantsEdr, c.show);
    mac->advance(5s);
    EXPECT_EQ(builtIn->edrCurrent(), 1.0) << c.what;
    // Closing ends this case's requester, so the next case starts with none.
    t.window->close();
  }

  // A real requester on the built-in panel: up after the rise delay, the other display stays.
  auto first = openTrigger(*mac, builtInFrame);
  // At 499 ms after the request the value is still 1.0. At 500 ms it jumps straight to the panel's
  // 3.2, with no ramp between.
  mac->advance(499ms);
  EXPECT_EQ(builtIn->edrCurrent(), 1.0);
  mac->advance(1ms);
  EXPECT_EQ(builtIn->edrCurrent(), 3.2);
  // The trigger's 1x1 frame lies only on the built-in panel, so the pro screen stays at 1.0.
  EXPECT_EQ(pro->edrCurrent(), 1.0);

  // A second requester does not restart the rise; closing one of two keeps it up.
  auto second = openTrigger(*mac, builtInFrame);
  // Still 3.2 at once: a new requester neither drops the value nor starts a new delay.
  EXPECT_EQ(builtIn->edrCurrent(), 3.2);
  first.window->close();
  EXPECT_EQ(builtIn->edrCurrent(), 3.2);
  second.window->close();
  // With the default response the fall is immediate; the script test below sets a fall delay
  // instead.
  EXPECT_EQ(builtIn->edrCurrent(), 1.0);
}

TEST(SimDisplaysEdr, HiddenWindowOrMovedOffTheDisplayStopsRequesting) {
  auto mac = SimMac::portableWithXdr();
  auto builtIn = mac->screen(1);
  auto t = openTrigger(*mac, builtIn->frame());
  mac->advance(1s);
  ASSERT_EQ(builtIn->edrCurrent(), 3.2);

  // At (5000, 5000) the window is on no screen, and the value drops without advancing time.
  t.window->setFrame({5000, 5000, 1, 1}, true);
  EXPECT_EQ(builtIn->edrCurrent(), 1.0);
  // Back on the panel's top-right point the rise delay runs again, so time must pass before 3.2
  // returns.
  t.window->setFrame({1511, 981, 1, 1}, true);
  mac->advance(1s);
  EXPECT_EQ(builtIn->edrCurrent(), 3.2);

  // orderOut is only reached through SimWindow, so the cast must succeed for this step to test
  // anything.
  auto* sim = dynamic_cast<orvane::sim::SimWindow*>(t.window.get());
  ASSERT_NE(sim, nullptr);
  sim->orderOut();
  EXPECT_EQ(builtIn->edrCurrent(), 1.0);
}

TEST(SimDisplaysEdr, FollowsAScriptFromTheFirstRequesterAndAFallDelay) {
  auto mac = SimMac::portableWithXdr();
  auto builtIn = mac->screen(1);
  EdrResponse response;
  // Each step gives the value to hold from that time after the first requester appeared: 1.05 from
  // 250 ms, 1.0501 from 1 s and 1.1001 from 2 s.
  response.script = {{250ms, 1.05}, {1s, 1.0501}, {2s, 1.1001}};
  response.fallDelay = 300ms;
  builtIn->setEdrResponse(response);

  mac->advance(3s);  // time before the requester does not count
  auto t = openTrigger(*mac, builtIn->frame());
  std::vector<double> seen;
  // Samples are taken every 250 ms from the request. Sample 0, at 0 ms, reads 1.0. Samples 1 to 3
  // (250 to 750 ms) read 1.05. Samples 4 to 7 (1 to 1.75 s) read 1.0501, and samples 8 and 9 (2
  // and 2.25 s) read 1.1001.
  for (int i = 0; i < 10; ++i) {
    seen.push_back(builtIn->edrCurrent());
    mac->advance(250ms);
  }
  EXPECT_EQ(seen,
            (std::vector<double>{1.0, 1.05, 1.05, 1.05, 1.0501, 1.0501, 1.0501, 1.0501, 1.1001, 1.1001}));

  t.window->close();
  // With the last requester gone, the value holds through the 300 ms fall delay and drops to 1.0
  // exactly at 300 ms.
  EXPECT_EQ(builtIn->edrCurrent(), 1.1001);
  mac->advance(299ms);
  EXPECT_EQ(builtIn->edrCurrent(), 1.1001);
  mac->advance(1ms);
  EXPECT_EQ(builtIn->edrCurrent(), 1.0);
}

TEST(SimDisplaysEdr, ForcedValueOverridesUntilReleased) {
  auto mac = SimMac::portableWithXdr();
  auto builtIn = mac->screen(1);
  // forceEdr sets the value directly, with no requester and no delay.
  builtIn->forceEdr(2.5);
  EXPECT_EQ(builtIn->edrCurrent(), 2.5);

  auto t = openTrigger(*mac, builtIn->frame());
  mac->advance(1s);
  builtIn->forceEdr(1.0);  // the system drops the headroom while the boost runs
  EXPECT_EQ(builtIn->edrCurrent(), 1.0);
  // Releasing the force hands back to the model, which has a live requester past its rise delay,
  // so the value reads 3.2.
  builtIn->forceEdr(std::nullopt);
  EXPECT_EQ(builtIn->edrCurrent(), 3.2);
}

TEST(SimDisplaysEdr, ARampMovesInAStraightLineThenHolds) {
  auto mac = SimMac::portableWithXdr();
  auto builtIn = mac->screen(1);
  builtIn->forceEdr(2.0);
  builtIn->rampEdr(4.0, 2s);
  EXPECT_EQ(builtIn->edrCurrent(), 2.0);
  mac->advance(500ms);
  // The ramp is linear: 2.0 + (4.0 - 2.0) * 500 / 2000 = 2.5.
  EXPECT_DOUBLE_EQ(builtIn->edrCurrent(), 2.5);
  mac->advance(1500ms);
  EXPECT_EQ(builtIn->edrCurrent(), 4.0);
  mac->advance(1h);
  EXPECT_EQ(builtIn->edrCurrent(), 4.0);

  builtIn->rampEdr(1.0, 1s);  // a second ramp starts where the value is
  mac->advance(250ms);
  // The second ramp starts from 4.0: 4.0 + (1.0 - 4.0) * 250 / 1000 = 3.25.
  EXPECT_DOUBLE_EQ(builtIn->edrCurrent(), 3.25);
  builtIn->forceEdr(std::nullopt);  // back to the model: no requester, so 1.0
  EXPECT_EQ(builtIn->edrCurrent(), 1.0);
  // No ramp resumes after the release; the value stays at the model's 1.0.
  mac->advance(1s);
  EXPECT_EQ(builtIn->edrCurrent(), 1.0);
}

TEST(SimDisplaysEdr, TargetIsCappedAtThePotentialSoAStandardMonitorNeverRises) {
  SimMac mac;
  auto sdr = mac.addScreen(ScreenSpec::ordinary(5, "DELL U2720Q", {0, 0, 2560, 1440}));
  // The trigger is discarded, but the removed-screen test below shows that a discarded trigger
  // still requests. The 1.0 here comes from the screen's own potential.
  openTrigger(mac, sdr->frame());
  mac.advance(5s);
  EXPECT_EQ(sdr->edrCurrent(), 1.0);
}

// Runs twice. With videoNeedsReadyStatus false, the attached player layer requests at once; with
// it true, it requests only once the player reports ReadyToPlay.
TEST(SimDisplaysEdr, VideoPlayerLayerRequestsOnceAttachedOrOnlyWhenReady) {
  for (bool needsReady : {false, true}) {
    auto mac = SimMac::portableWithXdr();
    auto builtIn = mac->screen(1);
    EdrResponse response;
    response.videoNeedsReadyStatus = needsReady;
    builtIn->setEdrResponse(response);

    auto window =
        mac->windows().createWindow(WindowInit{.contentRect = {0, 0, 5, 5}, .kind = WindowKind::Floater});
    // A 5x5 frame at (1507, 977) ends at (1512, 982), so it lies wholly on the built-in panel.
    window->setFrame({1507, 977, 5, 5}, true);
    window->orderFrontRegardless();
    auto content = window->contentView();
    content->setWantsLayer(true);
    auto player = mac->media().makePlayer("/Sim/hdr_black.mov");
    ASSERT_TRUE(mac->media().addPlayerLayer(*content, player, content->bounds()));
    mac->advance(1s);
    EXPECT_EQ(builtIn->edrCurrent(), needsReady ? 1.0 : 3.2) << needsReady;

    mac->media().setStatus(player, PlayerStatus::ReadyToPlay);
    mac->advance(1s);
    EXPECT_EQ(builtIn->edrCurrent(), 3.2) << needsReady;
    window->close();
    // Closing the window ends the player's request, and the value falls at once.
    EXPECT_EQ(builtIn->edrCurrent(), 1.0) << needsReady;
  }
}

TEST(SimDisplaysEdr, RemovedScreenKeepsItsValuesAndReconnectGivesANewHandle) {
  auto mac = SimMac::portableWithXdr();
  auto pro = mac->addProDisplayXdr();
  openTrigger(*mac, pro->frame());
  mac->advance(1s);
  ASSERT_EQ(pro->edrCurrent(), 3.2);

  // The pro screen was given id 3, as screen(3) confirms after reconnecting below.
  mac->displays().remove(3);
  mac->advance(10s);
  EXPECT_FALSE(pro->isConnected());
  // The old handle keeps its last EDR value and its name after disconnection, even through 10 s of
  // virtual time.
  EXPECT_EQ(pro->edrCurrent(), 3.2);
  EXPECT_EQ(pro->localizedName(), "Pro Display XDR");
  EXPECT_EQ(mac->displays().screens().size(), 1u);

  auto again = mac->addProDisplayXdr();
  // Reconnecting under id 3 makes a new handle, and screen(3) now returns it instead of the old
  // one.
  EXPECT_NE(again, pro);
  EXPECT_EQ(mac->screen(3), again);
}

// ---- Gamma ------------------------------------------------------------------------------

TEST(SimDisplaysGamma, GetCopiesAtMostTheCapacityAndReportsTheCount) {
  // The count is min(table size, capacity). The cases are a full copy, a cap of 64, small tables
  // of 3 and 1 entries, and a 512-entry table cut to 256.
  struct Case {
    std::size_t tableSize;
    std::uint32_t capacity;
    std::uint32_t expectedCount;
  };
  for (const Case& c :
       {Case{256, 256, 256}, Case{256, 64, 64}, Case{3, 256, 3}, Case{1, 256, 1}, Case{512, 256, 256}}) {
    SimMac mac;
    auto spec = ScreenSpec::builtInXdr();
    spec.profile = identityTables(c.tableSize);
    mac.addScreen(spec);

    // The arrays hold 512 entries, so the capacity rather than the array size limits the copy. Red
    // is filled with -1 to show which entries were written.
    std::array<float, 512> r{}, g{}, b{};
    r.fill(-1);
    // 99 is a value the call must overwrite.
    std::uint32_t count = 99;
    EXPECT_TRUE(mac.displays().getTransfer(1, c.capacity, r, g, b, count).ok());
    EXPECT_EQ(count, c.expectedCount) << c.tableSize << " cap " << c.capacity;
    EXPECT_EQ(r[count], -1.0f) << "nothing written past the count";
    EXPECT_EQ(r[count - 1], identityTables(c.tableSize).red[count - 1]);
  }
}

// A failing display answers with the code it was given, as the Mac's display services would.
TEST(SimDisplaysGamma, ErrorsReportNoSamplesAndWritesKeepValuesAboveOne) {
  // The code is only passed through and compared back; nothing here interprets it.
  constexpr orvane::sim::CGError kCannotComplete = 1004;
  auto mac = SimMac::portableWithXdr();
  auto builtIn = mac->screen(1);
  std::array<float, 256> r{}, g{}, b{};
  std::uint32_t count = 7;

  // Display 42 does not exist, and the failure still sets the count to 0 from 7.
  EXPECT_EQ(mac->displays().getTransfer(42, 256, r, g, b, count),
            TransferStatus::failed(TransferFailure::unknownDisplay));
  EXPECT_EQ(count, 0u);
  builtIn->setGammaGetError(kCannotComplete);
  EXPECT_EQ(mac->displays().getTransfer(1, 256, r, g, b, count),
            TransferStatus::failed(TransferFailure::refused, kCannotComplete));
  EXPECT_EQ(count, 0u);
  // A refused read writes nothing into the arrays, which were zeroed when they were made.
  EXPECT_EQ(r[255], 0.0f);
  builtIn->setGammaGetError(0);

  // Scaled tables reach 1.65 at the top entry, so this checks that values above 1.0 survive a
  // write as given.
  const TransferTables boosted = orvane::sim::scaledTables(identityTables(256), 1.65f);
  EXPECT_TRUE(mac->displays().setTransfer(1, 256, boosted.red, boosted.green, boosted.blue).ok());
  EXPECT_EQ(builtIn->currentTables(), boosted);
  EXPECT_FLOAT_EQ(builtIn->currentTables().red[255], 1.65f);

  builtIn->setGammaSetError(kCannotComplete);
  const TransferTables other = orvane::sim::scaledTables(identityTables(256), 1.2f);
  EXPECT_EQ(mac->displays().setTransfer(1, 256, other.red, other.green, other.blue),
            TransferStatus::failed(TransferFailure::refused, kCannotComplete));
  EXPECT_EQ(builtIn->currentTables(), boosted) << "a failed write changes nothing";
  // A table count of 0 is refused as unsupported tables.
  EXPECT_EQ(mac->displays().setTransfer(1, 0, other.red, other.green, other.blue),
            TransferStatus::failed(TransferFailure::unsupportedTables));
  EXPECT_EQ(mac->displays().setTransfer(42, 256, other.red, other.green, other.blue),
            TransferStatus::failed(TransferFailure::unknownDisplay));

  // Display 1 records three writes: the good one, the refused one and the zero-count one. The
  // write to display 42 is not among them.
  const auto writes = mac->displays().gammaWrites(1);
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0].tables, boosted);
  EXPECT_TRUE(writes[0].result.ok());
  EXPECT_EQ(writes[1].result, TransferStatus::failed(TransferFailure::refused, kCannotComplete));
}

TEST(SimDisplaysGamma, RestorePutsProfilesBackUnlessDelayedOrRefused) {
  auto mac = SimMac::portableWithXdr();
  auto builtIn = mac->screen(1);
  auto pro = mac->addProDisplayXdr();
  auto studio = mac->addScreen(ScreenSpec::studioDisplayXdr(4, {4520, 0, 2560, 1440}));
  const TransferTables boosted = orvane::sim::scaledTables(identityTables(256), 1.5f);
  // Every screen's current table is set to boosted, so a restore has something to change back.
  for (auto& s : {builtIn, pro, studio}) s->replaceCurrent(boosted);

  // The pro screen applies the restore 500 ms late, and the studio screen refuses it.
  pro->setRestoreDelay(500ms);
  studio->setRestoreRefused(true);
  // One call covers every screen; restoreCount counts calls, so it reads 1.
  mac->displays().restoreColorSyncSettings();

  EXPECT_EQ(builtIn->currentTables(), builtIn->profileTables());
  EXPECT_EQ(pro->currentTables(), boosted) << "a read right after the restore still sees the old table";
  EXPECT_EQ(studio->currentTables(), boosted);
  mac->advance(500ms);
  EXPECT_EQ(pro->currentTables(), pro->profileTables());
  EXPECT_EQ(studio->currentTables(), boosted);
  EXPECT_EQ(mac->displays().restoreCount(), 1);
}

// ---- Brightness -------------------------------------------------------------------------

TEST(SimDisplaysBrightness, UnsupportedAndUnknownDisplaysReadZeroAndIgnoreWrites) {
  auto mac = SimMac::portableWithXdr();
  mac->addScreen(ScreenSpec::ordinary(5, "DELL U2720Q", {1512, 0, 2560, 1440}));
  // Only the built-in panel supports brightness here. Display 5 is the ordinary monitor, and 0
  // names no display.
  mac->screen(1)->setBrightnessLevel(0.65f);

  EXPECT_EQ(mac->displays().getBrightness(1), 0.65f);
  EXPECT_EQ(mac->displays().getBrightness(5), 0.0f);
  EXPECT_EQ(mac->displays().getBrightness(0), 0.0f);
  // Both writes are recorded, but only the one to display 1 is applied.
  mac->displays().setBrightness(1, 0.95f);
  mac->displays().setBrightness(5, 0.95f);
  EXPECT_EQ(mac->screen(1)->brightnessLevel(), 0.95f);
  EXPECT_EQ(mac->displays().getBrightness(5), 0.0f);

  const auto& writes = mac->displays().brightnessWrites();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_TRUE(writes[0].applied);
  EXPECT_FALSE(writes[1].applied);
  // The trace prints the level with three decimals.
  EXPECT_EQ(mac->trace().withPrefix("brightness.set"),
            (std::vector<std::string>{"brightness.set 1 0.950", "brightness.set 5 0.950"}));
}

// ---- Arrangement ------------------------------------------------------------------------

TEST(SimDisplaysArrangement, ChangesNotifyObserversOnTheMainLoopAtTheirVirtualTime) {
  auto mac = SimMac::portableWithXdr();
  std::vector<orvane::platform::Ticks> heard;
  // The observer records the virtual time at which each change is delivered.
  auto observation = mac->displays().observeScreenParameters(
      [&](const orvane::platform::ScreenParametersChange&) { heard.push_back(mac->loop().monotonic()); });

  // Adding a screen is the first change; it is queued rather than delivered inline, and runReady
  // delivers it at 0 s.
  mac->addProDisplayXdr();
  EXPECT_TRUE(heard.empty()) << "delivered as a main-loop task";
  mac->runReady();
  // after schedules changes in virtual time, so advance delivers them at 2 s and 3 s.
  mac->displays().after(2s, [](orvane::sim::SimDisplays& d) { d.moveTo(3, {-3008, 0}); });
  mac->displays().after(3s, [](orvane::sim::SimDisplays& d) { d.rename(3, "Pro Display XDR (2)"); });
  mac->advance(5s);

  EXPECT_EQ(heard, (std::vector<orvane::platform::Ticks>{0s, 2s, 3s}));
  // The move changes only the origin; the 3008x1692 size is kept.
  EXPECT_EQ(mac->screen(3)->frame(), (Rect{-3008, 0, 3008, 1692}));
  EXPECT_EQ(mac->screen(3)->localizedName(), "Pro Display XDR (2)");

  mac->displays().remove(3);
  observation.reset();  // a change already reported is dropped once the observation stops
  mac->runReady();
  EXPECT_EQ(heard.size(), 3u);
  // Resetting the observation leaves no observer registered.
  EXPECT_EQ(mac->displays().screenParametersObserverCount(), 0u);
}

TEST(SimDisplaysArrangement, MainScreenFollowsTheFirstUnlessChosen) {
  auto mac = SimMac::portableWithXdr();
  auto pro = mac->addProDisplayXdr();
  // With no choice made, the main screen is the first screen, id 1.
  EXPECT_EQ(mac->displays().mainScreen(), mac->screen(1));
  mac->displays().setMainScreen(pro);
  EXPECT_EQ(mac->displays().mainScreen(), pro);
  mac->displays().remove(3);
  EXPECT_EQ(mac->displays().mainScreen(), mac->screen(1)) << "a removed main screen falls back to the first";
  // Choosing nullptr is kept as a choice, so mainScreen returns nullptr rather than the first
  // screen.
  mac->displays().setMainScreen(nullptr);
  EXPECT_EQ(mac->displays().mainScreen(), nullptr);
}

}  // namespace

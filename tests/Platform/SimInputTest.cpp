/*
 * Tests the simulated hot-key input. HotKeyHandlerChain offers an event to its handlers newest
 * first, until one returns anything but kHotKeyNotHandled. SimInput registers chords, turns
 * pressKey and releaseKey into main-loop tasks, and records register, unregister and refused calls
 * in the trace. Each registration lasts as long as the Observation it returns; resetting that
 * Observation unregisters the chord and drops any delivery already queued.
 */
#include "Platform/Sim/SimInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Sim/SimMac.h"

namespace orvane::sim {
namespace {

using platform::Chord;
using platform::KeyPhase;
using platform::Observation;

TEST(HotKeyHandlerChain, NewestFirstUntilOneTakesTheEvent) {
  HotKeyHandlerChain chain;
  std::vector<std::string> calls;
  auto oldest = chain.add([&](const HotKeyEvent&) { calls.push_back("oldest"); return kHotKeyHandled; });
  auto middle = chain.add([&](const HotKeyEvent&) { calls.push_back("middle"); return kHotKeyNotHandled; });
  Observation newest;
  newest = chain.add([&](const HotKeyEvent& e) {
    calls.push_back("newest");
    if (e.id.number == 1) middle.reset();  // removed during the walk: it no longer runs
    return e.id.number == 2 ? HotKeyStatus{-50} : kHotKeyNotHandled;
  });
  // Id 0: newest and middle pass, and oldest handles it.
  EXPECT_EQ(chain.dispatch({{0, 0}}), kHotKeyHandled);
  EXPECT_EQ(calls, (std::vector<std::string>{"newest", "middle", "oldest"}));
  calls.clear();
  // Id 2: newest's -50 stops the walk and becomes the chain's result.
  EXPECT_EQ(chain.dispatch({{0, 2}}), -50);
  EXPECT_EQ(calls, (std::vector<std::string>{"newest"}));
  calls.clear();
  // Id 1: the walk goes from newest straight to oldest.
  EXPECT_EQ(chain.dispatch({{0, 1}}), kHotKeyHandled);
  EXPECT_EQ(calls, (std::vector<std::string>{"newest", "oldest"}));
  oldest.reset();
  newest.reset();
  // With every handler gone the chain is empty and returns kHotKeyNotHandled.
  EXPECT_EQ(chain.dispatch({{0, 0}}), kHotKeyNotHandled);
  EXPECT_EQ(chain.size(), 0u);
}

// A fixture holding one SimMac. heard collects handler calls, and hotKeyTrace keeps only the
// hot-key entries of the mac's trace.
class SimHotKeysTest : public ::testing::Test {
 protected:
  // A handler that writes "<name> pressed" / "<name> released" into heard.
  platform::HotKeyHandler recorder(std::string name) {
    return [this, name](KeyPhase phase) { heard.push_back(name + (phase == KeyPhase::Pressed ? " pressed" : " released")); };
  }
  std::vector<std::string> hotKeyTrace() { return mac.trace().withPrefix("hotkey."); }

  SimMac mac;
  // Declared after mac, so mac is built first and this reference is valid.
  SimInput& input = mac.input();
  std::vector<std::string> heard;
};

TEST_F(SimHotKeysTest, ARegisteredChordHearsItsPressAndReleaseAsTasksAndTheDispatcherTheirStatus) {
  const Observation toggle = input.registerHotKey(Chord{9, 0x1900}, recorder("toggle"));
  const Observation down = input.registerHotKey(Chord{145, 0}, recorder("down"));
  ASSERT_TRUE(toggle.active() && down.active());
  EXPECT_EQ(hotKeyTrace(), (std::vector<std::string>{"hotkey.register 9 mods=0x1900", "hotkey.register 145 mods=0x0"}));

  // pressKey returns how many registrations matched: 1 here, 0 below for a chord nobody holds.
  EXPECT_EQ(input.pressKey(145), 1);
  EXPECT_TRUE(heard.empty());  // never inside the call
  mac.runReady();
  EXPECT_EQ(input.lastChainStatus(), kHotKeyHandled);  // a press is its hot key's alone
  EXPECT_EQ(input.releaseKey(145), 1);
  mac.runReady();
  EXPECT_EQ(input.lastChainStatus(), kHotKeyNotHandled);  // a release goes on down the chain
  // The same key with other modifiers, and a key nobody registered, match nothing.
  EXPECT_EQ(input.pressKey(145, 0x100), 0);
  EXPECT_EQ(input.pressKey(9), 0);
  // The press and the release of the toggle chord are both queued, and runReady delivers them in
  // order.
  input.pressKey(9, 0x1900);
  input.releaseKey(9, 0x1900);
  mac.runReady();
  EXPECT_EQ(heard, (std::vector<std::string>{"down pressed", "down released", "toggle pressed", "toggle released"}));
}

TEST_F(SimHotKeysTest, DroppingTheObservationUnregistersAndDropsADeliveryAlreadyQueued) {
  Observation up = input.registerHotKey(Chord{144, 0}, recorder("up"));
  input.pressKey(144);
  // The press is already queued, but the reset comes first, so runReady delivers nothing.
  up.reset();
  mac.runReady();
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(input.pressKey(144), 0);
  EXPECT_FALSE(input.isRegistered(144, 0));
  EXPECT_EQ(hotKeyTrace(), (std::vector<std::string>{"hotkey.register 144 mods=0x0", "hotkey.unregister 144 mods=0x0"}));

  // A handler may let go of its own hot key while it runs.
  Observation self;
  self = input.registerHotKey(Chord{144, 0}, [&](KeyPhase) {
    heard.push_back("self");
    self.reset();
  });
  input.pressKey(144);
  input.releaseKey(144);
  mac.runReady();
  EXPECT_EQ(heard, (std::vector<std::string>{"self"}));
}

TEST_F(SimHotKeysTest, AChordIsRegisteredOnceAndNeverOneAnotherApplicationHolds) {
  // The chord is marked as held elsewhere, so registering it fails and is traced as refused.
  input.refuseHotKey(2, 0x1900);
  EXPECT_FALSE(input.registerHotKey(Chord{2, 0x1900}, recorder("held elsewhere")).active());

  Observation first = input.registerHotKey(Chord{9, 0x1900}, recorder("first"));
  // A chord that is already held refuses a second registration, and the first keeps it.
  const Observation second = input.registerHotKey(Chord{9, 0x1900}, recorder("second"));
  ASSERT_TRUE(first.active());
  EXPECT_FALSE(second.active());
  EXPECT_EQ(input.registrations().size(), 1u);
  input.pressKey(9, 0x1900);
  mac.runReady();
  EXPECT_EQ(heard, (std::vector<std::string>{"first pressed"}));

  // Once let go, the chord can be had again.
  first.reset();
  EXPECT_TRUE(input.registerHotKey(Chord{9, 0x1900}, recorder("third")).active());
  // The last unregister comes from the third registration's temporary Observation, which is
  // destroyed at the end of its statement.
  EXPECT_EQ(hotKeyTrace(),
            (std::vector<std::string>{"hotkey.refused 2 mods=0x1900", "hotkey.register 9 mods=0x1900",
                                      "hotkey.refused 9 mods=0x1900", "hotkey.unregister 9 mods=0x1900",
                                      "hotkey.register 9 mods=0x1900", "hotkey.unregister 9 mods=0x1900"}));
}

TEST_F(SimHotKeysTest, ReleaseObserversHearEveryReleaseEvenAnUnreadableOne) {
  const Observation toggle = input.registerHotKey(Chord{9, 0x1900}, recorder("toggle"));
  int releases = 0;
  Observation observer = input.observeHotKeyReleases([&] { ++releases; });
  const Observation down = input.registerHotKey(Chord{145, 0}, recorder("down"));

  input.pressKey(145);
  input.releaseKey(145);
  input.releaseKey(9, 0x1900);  // its press never came
  mac.runReady();
  // Both releases reach the observer, including the one whose press never arrived.
  EXPECT_EQ(releases, 2);
  EXPECT_EQ(heard, (std::vector<std::string>{"down pressed", "down released", "toggle released"}));

  // An event whose identifier cannot be read reaches no hot key and ends with the read's status;
  // a release still reaches the observers.
  input.sendUnreadableHotKeyEvent(true, -9870);
  mac.runReady();
  EXPECT_EQ(input.lastChainStatus(), -9870);
  input.sendUnreadableHotKeyEvent(false, -9870);
  mac.runReady();
  EXPECT_EQ(input.lastChainStatus(), -9870);
  EXPECT_EQ(releases, 3);
  // Neither unreadable event reaches a handler, so heard still holds three entries.
  EXPECT_EQ(heard.size(), 3u);

  // Once the observer is reset, further releases are not counted.
  observer.reset();
  input.releaseKey(145);
  mac.runReady();
  EXPECT_EQ(releases, 3);
}

}  // namespace
}  // namespace orvane::sim

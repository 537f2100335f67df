/*
 * Tests the two routes by which brightness keys become systemBrightnessChanged posts.
 * CustomNSApplication decodes auxiliary-button system-defined events, and BrightnessHotKeys
 * handles registered hot keys with a repeat timer. StepRecorder observes the posts and keeps each
 * one's direction, so tests compare sequences such as {1, 1, -1, -1}. Hot-key tests launch the
 * shell first; that registers the registrar's two shortcuts before the brightness keys. Timing is
 * driven by the simulated clock and main loop.
 */
#include <gtest/gtest.h>

#include "Orvane/Engine/NotificationNames.h"
#include "Orvane/Shell/BrightnessHotKeys.h"
#include "Orvane/Shell/CustomNSApplication.h"
#include "Orvane/Shell/ShortcutRegistrar.h"
#include "ShellFixture.h"

namespace orvane::testing {
namespace {

namespace names = notification_names;
using platform::SystemDefinedEvent;

// Every "systemBrightnessChanged" posted, as its direction (0 when it has none).
class StepRecorder {
 public:
  explicit StepRecorder(platform::NotificationCenter& center) : center_(center) {
    observation_ =
        center_.addObserver(names::systemBrightnessChanged, [this](const platform::Notification& n) {
          // Records 0 when directionKey is absent or is not an integer, and expects the
          // notification to carry no object.
          const auto it = n.userInfo.find(std::string(names::directionKey));
          const auto* direction = it == n.userInfo.end() ? nullptr : std::get_if<std::int64_t>(&it->second);
          steps.push_back(direction ? *direction : 0);
          EXPECT_TRUE(std::holds_alternative<std::monostate>(n.object));
        });
  }
  // Directions in posting order; tests clear it to begin a new expectation.
  std::vector<std::int64_t> steps;

 private:
  platform::NotificationCenter& center_;
  platform::Observation observation_;
};

// Packs data1 as follows: the key type from bit 16 up, 0x0A in bits 8 to 15 for a press or 0x0B
// for a release, and flags in the low byte. For example, auxData(2, true) is (2 << 16) | 0x0A00 =
// 0x20A00.
std::int64_t auxData(std::uint32_t keyType, bool pressed, std::uint32_t flags = 0) {
  return static_cast<std::int64_t>((std::uint64_t{keyType} << 16) | (pressed ? 0x0A00u : 0x0B00u) | flags);
}

TEST(CustomNSApplication, DecodesAuxiliaryButtonsAndAlwaysForwards) {
  auto mac = std::make_unique<sim::SimMac>();
  StepRecorder recorder(mac->center());
  CustomNSApplication application(mac->platform());
  struct Case {
    SystemDefinedEvent event;
    std::vector<std::int64_t> steps;
  };
  // Subtypes other than 8 (7 here, 14 below) post nothing. The last case fills bits above the low
  // 32, yet still reads as key 2 pressed.
  const Case cases[] = {
      {{8, auxData(2, true)}, {1}},                        // brightness up, pressed
      {{8, auxData(2, false)}, {}},                        // released
      {{8, auxData(3, true)}, {-1}},                       // brightness down
      {{8, auxData(3, false)}, {}},
      {{8, auxData(0, true)}, {}},                         // volume up
      {{8, auxData(7, true)}, {}},                         // mute
      {{7, auxData(2, true)}, {}},                         // another subtype
      {{8, auxData(2, true, 0x1)}, {1}},                   // repeat flag in the low byte
      {{8, static_cast<std::int64_t>(0xFFFFFFFF00020A00ull)}, {1}},  // high bits ignored
  };
  // Every event is forwarded whether or not it decodes, so the forward count grows by one per
  // case.
  int forwarded = 0;
  for (const auto& c : cases) {
    recorder.steps.clear();
    mac->input().sendSystemDefined(c.event);
    mac->runReady();
    EXPECT_EQ(recorder.steps, c.steps) << std::hex << c.event.data1;
    ++forwarded;
    EXPECT_EQ(mac->trace().withPrefix("event.forward systemDefined").size(), static_cast<std::size_t>(forwarded));
  }
  // decode is static: it gives the key type and pressed flag, or nullopt for another subtype.
  EXPECT_EQ(CustomNSApplication::decode({8, auxData(3, true)}), (CustomNSApplication::AuxiliaryKey{3, true}));
  EXPECT_EQ(CustomNSApplication::decode({14, auxData(3, true)}), std::nullopt);
}

class BrightnessHotKeysTest : public ShellTest {
 protected:
  // recorder is a member, so it is built before this body runs and already observes anything
  // launch posts.
  BrightnessHotKeysTest() { launch(); }
  StepRecorder recorder{mac->center()};
};

TEST_F(BrightnessHotKeysTest, RegisteredWithoutModifiers) {
  const auto registrations = mac->input().registrations();
  ASSERT_EQ(registrations.size(), 4u);  // the two shortcuts, then brightness down and up
  // 145 is the down key and 144 the up key, as the directions in the repeat tests confirm.
  EXPECT_EQ(registrations[2].keyCode, 145u);
  EXPECT_EQ(registrations[2].modifiers, 0u);
  EXPECT_EQ(registrations[3].keyCode, 144u);
  EXPECT_EQ(registrations[3].modifiers, 0u);
}

// A press posts at once and then every 100 ms. After 350 ms, the fires at 100, 200 and 300 ms make
// four posts.
TEST_F(BrightnessHotKeysTest, HoldingAKeyRepeatsEveryTenthOfASecond) {
  mac->input().pressKey(145);
  mac->runReady();
  EXPECT_EQ(recorder.steps, (std::vector<std::int64_t>{-1}));
  mac->advance(std::chrono::milliseconds(350));
  EXPECT_EQ(recorder.steps, (std::vector<std::int64_t>{-1, -1, -1, -1}));
  EXPECT_EQ(mac->input().lastChainStatus(), sim::kHotKeyHandled);  // consumed

  mac->input().releaseKey(145);
  // A full second after the release, nothing more has been posted.
  mac->advance(std::chrono::seconds(1));
  EXPECT_EQ(recorder.steps.size(), 4u);
  EXPECT_EQ(mac->input().lastChainStatus(), sim::kHotKeyNotHandled);  // the release goes on

  // Up: +1, and a new press replaces the repeat of the previous one.
  recorder.steps.clear();
  mac->input().pressKey(144);
  // 144 posts at 0 and 100 ms. The press of 145 at 150 ms posts -1 and takes over the timer, whose
  // fire at 250 ms posts -1 again.
  mac->advance(std::chrono::milliseconds(150));
  mac->input().pressKey(145);
  mac->advance(std::chrono::milliseconds(100));
  EXPECT_EQ(recorder.steps, (std::vector<std::int64_t>{1, 1, -1, -1}));
}

TEST_F(BrightnessHotKeysTest, AnyHotKeyReleaseStopsTheRepeat) {
  int toggles = 0;
  // toggles counts clickedToggleInMenuBar posts, which go up when the registrar handles this
  // release.
  auto toggleObservation = mac->center().addObserver(names::clickedToggleInMenuBar,
                                                     [&](const platform::Notification&) { ++toggles; });
  mac->input().pressKey(144);
  mac->advance(std::chrono::milliseconds(120));
  // The user releases the toggle shortcut (its press was never seen): the repeat stops and the
  // registrar still gets the release.
  mac->input().releaseKey(kKeyCodeV, kControlOptionCommand);
  mac->advance(std::chrono::seconds(1));
  // The press at 0 and one repeat at 100 ms came before the release at 120 ms; nothing came after
  // it.
  EXPECT_EQ(recorder.steps, (std::vector<std::int64_t>{1, 1}));
  EXPECT_EQ(toggles, 1);
}

TEST_F(BrightnessHotKeysTest, OtherHotKeysAndUnreadableEventsPostNothing) {
  // The registrar's shortcut press passes the brightness handlers and is taken by the registrar.
  mac->input().pressKey(kKeyCodeD, kControlOptionCommand);
  mac->runReady();
  EXPECT_EQ(mac->input().lastChainStatus(), sim::kHotKeyHandled);
  EXPECT_TRUE(recorder.steps.empty());
  // The press never reached the brightness handler, so no repeat timer was made.
  EXPECT_EQ(delegate->brightnessHotKeys().keydownTimer(), nullptr);

  // The status given to an unreadable event comes back unchanged as the chain status, and nothing
  // is posted.
  mac->input().sendUnreadableHotKeyEvent(true, -9870);
  mac->runReady();
  EXPECT_EQ(mac->input().lastChainStatus(), -9870);
  EXPECT_TRUE(recorder.steps.empty());
}

TEST_F(BrightnessHotKeysTest, RepeatWaitsWhileAMenuIsOpen) {
  mac->input().pressKey(145);
  mac->runReady();
  // Timers do not fire while the menu session runs, so 500 ms pass with only the first post.
  openMenu([&](sim::SimMenuSession& session) { session.advance(std::chrono::milliseconds(500)); });
  EXPECT_EQ(recorder.steps.size(), 1u);
  // The missed fires come back as one, then the timer keeps its phase.
  mac->runReady();
  EXPECT_EQ(recorder.steps.size(), 2u);
  // The next fire comes 100 ms later, keeping the timer's phase.
  mac->advance(std::chrono::milliseconds(100));
  EXPECT_EQ(recorder.steps.size(), 3u);
}

}  // namespace
}  // namespace orvane::testing

#include <gtest/gtest.h>

#include "Orvane/Engine/NotificationNames.h"
#include "Orvane/Engine/TechnicalLog.h"
#include "Orvane/Shell/BrightnessHotKeys.h"
#include "Orvane/Shell/ShortcutRegistrar.h"
#include "Platform/Desktop/DesktopInput.h"
#include "Platform/Desktop/SimulatedBrightnessKeys.h"
#include "Platform/Desktop/X11/X11HotKeys.h"
#include "Platform/Sim/InMemoryPreferences.h"
#include "Platform/Sim/SimMac.h"
#include "XvfbTest.h"

#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace orvane::platform::desktop {
namespace {

using namespace std::chrono_literals;

// The simulated Mac's services, but this loop, this centre and this input.
Platform withInput(const Platform& simulated, MainLoop& main, NotificationCenter& center, Input& input) {
  return Platform{
      .clock = simulated.clock,
      .main = main,
      .center = center,
      .preferences = simulated.preferences,
      .screens = simulated.screens,
      .screenLock = simulated.screenLock,
      .displays = simulated.displays,
      .brightness = simulated.brightness,
      .windows = simulated.windows,
      .gpu = simulated.gpu,
      .media = simulated.media,
      .alerts = simulated.alerts,
      .workspace = simulated.workspace,
      .windowServer = simulated.windowServer,
      .system = simulated.system,
      .bundle = simulated.bundle,
      .files = simulated.files,
      .http = simulated.http,
      .loginItems = simulated.loginItems,
      .powerSources = simulated.powerSources,
      .lowPowerMode = simulated.lowPowerMode,
      .application = simulated.application,
      .applicationFolders = simulated.applicationFolders,
      .processes = simulated.processes,
      .privilegedScripts = simulated.privilegedScripts,
      .settingsWindows = simulated.settingsWindows,
      .crashReporter = simulated.crashReporter,
      .updater = simulated.updater,
      .statusBar = simulated.statusBar,
      .input = input,
      .shapeLayers = simulated.shapeLayers,
  };
}

// A panel of its own for the simulated built-in display.
class FakeBrightness final : public BrightnessControl {
 public:
  float getBrightness(DisplayId id) override { return levels[id]; }
  void setBrightness(DisplayId id, float level) override {
    levels[id] = level;
    ++moves;
  }
  std::map<DisplayId, float> levels{{1, 0.5f}, {2, 0.5f}};
  int moves = 0;
};

// The desktop input over the X11 hot keys.
class DesktopHotKeysTest : public test::XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    hotKeys_ = std::make_unique<X11HotKeys>(connection_, loop_);
    input_ = std::make_unique<DesktopInput>(loop_, hotKeys_.get());
  }
  void TearDown() override {
    input_.reset();
    hotKeys_.reset();
    XvfbTest::TearDown();
  }

  std::unique_ptr<X11HotKeys> hotKeys_;
  std::unique_ptr<DesktopInput> input_;
};

TEST_F(DesktopHotKeysTest, TheShortcutRegistrarsKeyUpHandlerRunsOnARealChord) {
  sim::InMemoryPreferences store;
  ShortcutRegistrar registrar(*input_, store, ShortcutRegistrar::applicationShortcuts());
  ASSERT_TRUE(registrar.isRegistered("toggleOrvane"));
  int toggles = 0, eclipses = 0;
  registrar.onKeyUp("toggleOrvane", [&] { ++toggles; });
  registrar.onKeyUp("toggleEclipse", [&] { ++eclipses; });
  syncServices();

  for (KeySym m : {XK_Control_L, XK_Alt_L, XK_Super_L}) key(m, true);
  key(XK_v, true);
  orvane::testing::spinFor(300ms);  // held: nothing yet, the handler runs at the release
  EXPECT_EQ(toggles, 0);
  key(XK_v, false);
  for (KeySym m : {XK_Super_L, XK_Alt_L, XK_Control_L}) key(m, false);
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return toggles == 1; }));
  orvane::testing::spinFor(100ms);
  EXPECT_EQ(toggles, 1);
  EXPECT_EQ(eclipses, 0);

  // Cleared by the user: the chord is given back and does nothing.
  registrar.setShortcut("toggleOrvane", std::nullopt);
  EXPECT_FALSE(registrar.isRegistered("toggleOrvane"));
  chord(XK_v);
  orvane::testing::spinFor(200ms);
  EXPECT_EQ(toggles, 1);
}

// A program that takes a Super key for itself (a window manager's start-menu key) gets the
// keyboard as that key goes down, before a ⌃⌥⌘ chord is whole. The chord still registers; the
// technical log names the key once, whichever shortcuts hold it and however often they register.
TEST_F(DesktopHotKeysTest, AModifierKeyAnotherProgramTakesIsLoggedOnce) {
  struct Case {
    const char* name;
    std::optional<unsigned> otherProgramsGrab;  // of Super_L, with these modifiers
  };
  for (const Case& c :
       {Case{"no other program", std::nullopt},
        Case{"with any modifiers, as IceWM takes it", unsigned{AnyModifier}}, Case{"alone", 0u}}) {
    SCOPED_TRACE(c.name);
    const ::Window root = DefaultRootWindow(client_);
    const KeyCode super = XKeysymToKeycode(client_, XK_Super_L);
    if (c.otherProgramsGrab)
      XGrabKey(client_, super, *c.otherProgramsGrab, root, False, GrabModeAsync, GrabModeAsync);
    XSync(client_, False);
    sim::SimMac mac;
    ScopedTechnicalLogEnvironment log{{&mac.files(), &mac.loop()}};
    {
      sim::InMemoryPreferences store;
      ShortcutRegistrar registrar(*input_, store, ShortcutRegistrar::applicationShortcuts());
      EXPECT_TRUE(registrar.isRegistered("toggleOrvane"));
      EXPECT_TRUE(registrar.isRegistered("toggleEclipse"));
      // A recording lets the shortcuts go; its end registers them again.
      registrar.setRecording(true);
      registrar.setRecording(false);
      EXPECT_TRUE(registrar.isRegistered("toggleOrvane"));
    }
    const std::string text = readTechnicalLog();
    std::size_t lines = 0;
    for (auto at = text.find("shortcut keys taken"); at != std::string::npos;
         at = text.find("shortcut keys taken", at + 1))
      ++lines;
    EXPECT_EQ(lines, c.otherProgramsGrab ? 1u : 0u) << text;
    if (c.otherProgramsGrab) {
      EXPECT_NE(
          text.find(
              "shortcut keys taken by another program: Super_L (a shortcut that holds one may never arrive)"),
          std::string::npos)
          << text;
      XUngrabKey(client_, super, *c.otherProgramsGrab, root);
    }
    XSync(client_, False);
  }
}

TEST(DesktopHotKeysWithoutADisplayTest, EveryHotKeyIsRefused) {
  sim::SimMac mac;
  DesktopInput input(mac.loop(), nullptr);
  EXPECT_FALSE(input.registerHotKey({0x09, 0x1900}, [](KeyPhase) {}).active());
  EXPECT_FALSE(input.registerHotKey({144, 0}, [](KeyPhase) {}).active());
}

// With simulated displays, on virtual time: the shell's repeat alone decides how often a held
// brightness key steps, and the simulated panel moves once for each step posted, before it is
// posted.
TEST(SimulatedBrightnessKeysTest, APressStepsOnceAndOncePerTenthOfASecondHeldAndThePanelMovesAsOften) {
  struct Case {
    std::chrono::milliseconds held;
    int steps;
  };
  for (const Case& c : {Case{50ms, 1}, Case{150ms, 2}, Case{350ms, 4}}) {
    for (const std::uint32_t keyCode : {BrightnessHotKeys::kBrightnessUpKeyCode, BrightnessHotKeys::kBrightnessDownKeyCode}) {
      SCOPED_TRACE(std::to_string(c.held.count()) + " ms, key " + std::to_string(keyCode));
      sim::SimMac mac;
      NotificationCenter center;
      DesktopInput input(mac.loop(), nullptr);
      FakeBrightness panel;
      SimulatedBrightnessKeys simulated(input, panel, [] { return std::vector<DisplayId>{1}; });
      const Platform platform = withInput(mac.platform(), mac.loop(), center, input);
      BrightnessHotKeys keys(platform);
      std::vector<float> seenAtEachPost;
      const auto seen = center.addObserver(notification_names::systemBrightnessChanged,
                                           [&](const Notification&) { seenAtEachPost.push_back(panel.levels[1]); });
      const int direction = keyCode == BrightnessHotKeys::kBrightnessUpKeyCode ? 1 : -1;

      // Without an X display no key comes: the shell hears the press and the release directly.
      keys.hotKeyPressed(direction);
      mac.advance(c.held);
      keys.keyUp();
      mac.advance(1s);

      ASSERT_EQ(static_cast<int>(seenAtEachPost.size()), c.steps);
      EXPECT_EQ(panel.moves, c.steps);
      for (int i = 0; i < c.steps; ++i) {
        EXPECT_FLOAT_EQ(seenAtEachPost[static_cast<std::size_t>(i)],
                        0.5f + static_cast<float>(direction * (i + 1)) * SimulatedBrightnessKeys::kStep);
      }
      EXPECT_FLOAT_EQ(panel.levels[2], 0.5f);  // not built in
    }
  }
}

// The shell's hot-key path on the simulated Mac's services, with this input and this loop.
class ShellOnTheDesktopTest : public DesktopHotKeysTest {
 protected:
  void SetUp() override {
    DesktopHotKeysTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    platform_ = std::make_unique<Platform>(withInput(mac_.platform(), loop_, center_, *input_));
    brightness_ = std::make_unique<BrightnessHotKeys>(*platform_);
    brightness_->registerBrightnessHotKey(0);
    brightness_->registerBrightnessHotKey(1);
    stepsObservation_ = center_.addObserver(notification_names::systemBrightnessChanged,
                        [this](const Notification& note) {
                          steps_.push_back(std::get<std::int64_t>(
                              note.userInfo.at(std::string(notification_names::directionKey))));
                          if (onStep_) onStep_();
                        });
    syncServices();
  }
  void TearDown() override {
    stepsObservation_.reset();
    brightness_.reset();
    DesktopHotKeysTest::TearDown();
  }

  sim::SimMac mac_;
  NotificationCenter center_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<BrightnessHotKeys> brightness_;
  std::vector<std::int64_t> steps_;
  platform::Observation stepsObservation_;
  std::function<void()> onStep_;
};

TEST_F(ShellOnTheDesktopTest, AHeldBrightnessKeyStepsEveryTenthOfASecondUntilReleased) {
  auto& steps = steps_;
  // One step at the press, then one every 0.1 s while held.
  key(XF86XK_MonBrightnessDown, true);
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return steps.size() >= 4; }));
  // Once the release has reached the program (heard in the same turn as the chain that stops
  // the repeat), no step may follow.
  bool released = false;
  auto heard = hotKeys_->observeReleases([&] { released = true; });
  key(XF86XK_MonBrightnessDown, false);
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return released; }));
  const auto held = steps.size();
  orvane::testing::spinFor(300ms);  // released: the repeat has stopped
  EXPECT_EQ(steps.size(), held);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), -1), static_cast<long>(steps.size()));

  key(XF86XK_MonBrightnessUp, true);
  key(XF86XK_MonBrightnessUp, false);
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return steps.size() == held + 1; }));
  EXPECT_EQ(steps.back(), +1);
}

// A real held key: the panel moves exactly as often as the shell posts, each time before the post.
TEST_F(ShellOnTheDesktopTest, WithSimulatedDisplaysThePanelStepsAsOftenAsTheShellPosts) {
  FakeBrightness panel;
  panel.levels[1] = 0.0f;  // sixteen steps of room: the count cannot reach the clamp
  SimulatedBrightnessKeys simulated(*input_, panel, [] { return std::vector<DisplayId>{1}; });
  std::vector<float> seenByTheShell;  // what the engine's re-read would find at each step
  onStep_ = [&] { seenByTheShell.push_back(panel.levels[1]); };

  key(XF86XK_MonBrightnessUp, true);
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return seenByTheShell.size() >= 3; }));
  key(XF86XK_MonBrightnessUp, false);
  orvane::testing::spinFor(300ms);  // room for a step that should not come
  const auto posted = [&] { return static_cast<int>(seenByTheShell.size()); };
  EXPECT_EQ(posted(), panel.moves);
  ASSERT_LT(posted(), 16);
  EXPECT_FLOAT_EQ(panel.levels[1], static_cast<float>(posted()) * SimulatedBrightnessKeys::kStep);
  for (int i = 0; i < posted(); ++i)
    EXPECT_FLOAT_EQ(seenByTheShell[static_cast<std::size_t>(i)], static_cast<float>(i + 1) * SimulatedBrightnessKeys::kStep);
  EXPECT_FLOAT_EQ(panel.levels[2], 0.5f);  // not built in
}

TEST_F(ShellOnTheDesktopTest, WithSimulatedDisplaysTheKeysStepOnSixteenthsSoTheLastPressReachesFullClearly) {
  // The simulated panels start at 0.8, between two steps. Each press lands on the next sixteenth,
  // so the press that reaches 1.0 moves the level by a whole step: the engine, which ignores
  // moves below 0.025, hears it (the onboarding waits for exactly that).
  FakeBrightness panel;
  panel.levels[1] = 0.8f;
  SimulatedBrightnessKeys simulated(*input_, panel, [] { return std::vector<DisplayId>{1}; });
  std::vector<float> seenByTheShell;
  onStep_ = [&] { seenByTheShell.push_back(panel.levels[1]); };
  auto press = [&](KeySym sym) {
    const auto before = seenByTheShell.size();
    key(sym, true);
    key(sym, false);
    ASSERT_TRUE(orvane::testing::spinUntil([&] { return seenByTheShell.size() > before; }));
  };
  for (int i = 0; i < 4; ++i) press(XF86XK_MonBrightnessUp);
  ASSERT_EQ(seenByTheShell.size(), 4u);
  EXPECT_FLOAT_EQ(seenByTheShell[0], 0.8125f);
  EXPECT_FLOAT_EQ(seenByTheShell[3], 1.0f);
  EXPECT_GT(seenByTheShell[3] - seenByTheShell[2], 0.05f);
  press(XF86XK_MonBrightnessDown);
  EXPECT_FLOAT_EQ(panel.levels[1], 0.9375f);
}

}  // namespace
}  // namespace orvane::platform::desktop

#include "Orvane/Screens/OnboardingViewModel.h"

#include <gmock/gmock.h>

#include "OnboardingFixture.h"
#include "Orvane/EngineFixture.h"
#include "Orvane/Screens/EngineRequests.h"

namespace orvane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class OnboardingViewModelTest : public OnboardingTest {
 protected:
  OnboardingViewModel& open() {
    vm = std::make_unique<OnboardingViewModel>(mac->platform(), engine, hosting());
    vm->windowOpened();
    return *vm;
  }
  // "Get Started" at t, then the lift-off page at t + 1.3 s and its prompt 0.5 s later.
  void toPrompt(std::chrono::milliseconds pressedAt = 0ms) {
    at(pressedAt);
    vm->getStarted();
    at(pressedAt + 1800ms);
    ASSERT_TRUE(vm->liftOff().showExplanation());
  }
  bool seenBoth() {
    return defaults().exactBool("seenOnboarding") == true && defaults().exactBool("seenV2Onboarding") == true;
  }

  std::unique_ptr<OnboardingViewModel> vm;
};

TEST_F(OnboardingViewModelTest, OpeningStoresInOnboardingAndShowsTheIntroWithoutTheSmallTitle) {
  EXPECT_EQ(defaults().exactBool("inOnboarding"), std::nullopt);
  open();
  EXPECT_EQ(defaults().exactBool("inOnboarding"), true);
  EXPECT_TRUE(vm->showFirstPage());
  EXPECT_FALSE(vm->smallTitleShown());
  at(600ms);  // the on-show step changes nothing
  EXPECT_TRUE(vm->showFirstPage());
  EXPECT_FALSE(vm->showSecondPage());
  vm->close();
  EXPECT_EQ(defaults().exactBool("inOnboarding"), true);
}

TEST_F(OnboardingViewModelTest, TheOnShowStepBringsBackAnIntroTheWindowWasMadeWithout) {
  vm = std::make_unique<OnboardingViewModel>(mac->platform(), engine, hosting(), false);
  vm->windowOpened();
  at(499ms);
  EXPECT_FALSE(vm->showFirstPage());
  at(500ms);
  EXPECT_TRUE(vm->showFirstPage());
}

TEST_F(OnboardingViewModelTest, GetStartedTimeline) {
  open();
  at(1000ms);
  vm->getStarted();
  vm->getStarted();  // a second press schedules both steps again; they change nothing more
  struct Expect {
    std::chrono::milliseconds t;
    bool first, second;
  };
  for (const Expect& e :
       {Expect{1299ms, true, false}, Expect{1300ms, false, false}, Expect{2299ms, false, false},
        Expect{2300ms, false, true}, Expect{3000ms, false, true}}) {
    at(e.t);
    EXPECT_EQ(vm->showFirstPage(), e.first) << e.t.count();
    EXPECT_EQ(vm->showSecondPage(), e.second) << e.t.count();
    // The small title shows exactly while the intro page does not.
    EXPECT_EQ(vm->smallTitleShown(), !e.first) << e.t.count();
    EXPECT_EQ(viewBool(vm->property("showFirstPage"), !e.first), e.first);
  }
  vm->getStarted();  // the hidden intro takes no clicks
  at(5000ms);
  EXPECT_FALSE(vm->showFirstPage());
}

// Mend: a press before the on-show step (0.5 s after opening) is not undone by it.
TEST_F(OnboardingViewModelTest, AnEarlyGetStartedNeverShowsTheIntroAgain) {
  open();
  at(100ms);
  vm->getStarted();
  for (auto t : {400ms, 500ms, 1000ms, 1400ms, 1500ms, 3000ms}) {
    at(t);
    EXPECT_FALSE(vm->showFirstPage()) << t.count();
  }
  EXPECT_TRUE(vm->showSecondPage());
}

TEST_F(OnboardingViewModelTest, ThePromptComesHalfASecondAfterThePageWithTheKeyboard) {
  open();
  vm->getStarted();
  at(1799ms);
  EXPECT_TRUE(vm->showSecondPage());
  EXPECT_FALSE(vm->liftOff().showExplanation());
  EXPECT_EQ(vm->keyboard(), nullptr);
  at(1800ms);
  EXPECT_TRUE(vm->liftOff().showExplanation());
  EXPECT_TRUE(vm->showKeyboard());
  EXPECT_NE(vm->keyboard(), nullptr);
  EXPECT_FALSE(vm->liftOff().startCountingdown());
  EXPECT_THAT(engine->calls, IsEmpty());
}

// The check runs once, when the window opens, on every screen; only exactly 1.0 counts.
TEST_F(OnboardingViewModelTest, AScreenAtFullBrightnessAtOpeningSkipsThePrompt) {
  struct Case {
    float builtIn, external;
    bool skips;
  };
  for (const Case& c : {Case{1.0f, 0.2f, true}, Case{0.2f, 1.0f, true}, Case{0.999f, 0.5f, false}}) {
    SCOPED_TRACE(c.builtIn);
    freshMac(c.builtIn, c.external);
    open();
    EXPECT_EQ(vm->liftOff().screenAlreadyAtMaxBrightness(), c.skips);
    vm->getStarted();
    at(1799ms);
    EXPECT_FALSE(vm->liftOff().startCountingdown());
    at(1800ms);
    EXPECT_EQ(vm->liftOff().startCountingdown(), c.skips);
    EXPECT_EQ(vm->liftOff().showExplanation(), !c.skips);
    EXPECT_EQ(vm->showKeyboard(), !c.skips);
    EXPECT_EQ(engine->calls.size(), c.skips ? 2u : 0u);
    vm.reset();
  }
}

TEST_F(OnboardingViewModelTest, FullBrightnessReachedAfterOpeningDoesNotSkipThePrompt) {
  open();
  panel->setBrightnessLevel(1.0f);
  toPrompt();
  EXPECT_FALSE(vm->liftOff().startCountingdown());
}

TEST_F(OnboardingViewModelTest, ABrightnessOfOneDuringThePromptStartsTheLiftOffOnce) {
  open();
  postBrightness(1.0f);  // before the prompt: only stored
  EXPECT_EQ(vm->liftOff().regularBrightness(), 1.0f);
  toPrompt();
  postBrightness(1.0f);  // the same value again: no change, no start
  at(2000ms);
  EXPECT_TRUE(vm->liftOff().showExplanation());

  for (platform::Value wrong : {platform::Value{1.0}, platform::Value{std::int64_t{1}}, platform::Value{true},
                                platform::Value{std::string("1.0")}, platform::Value{}}) {
    postBrightness(0.5f);
    postBrightness(wrong);
    EXPECT_EQ(vm->liftOff().regularBrightness(), 0.5f);
  }
  mac->center().post(std::string(notification_names::regularBrightnessUpdated));  // no user info
  postBrightness(0.99f);
  EXPECT_TRUE(vm->liftOff().showExplanation());
  at(3000ms);
  EXPECT_THAT(engine->calls, IsEmpty());

  postBrightness(1.0f);
  EXPECT_FALSE(vm->liftOff().showExplanation());
  EXPECT_FALSE(vm->showKeyboard());
  EXPECT_EQ(vm->keyboard(), nullptr);
  postBrightness(0.5f);
  postBrightness(1.0f);  // the prompt is gone: no second start
  at(3499ms);
  EXPECT_THAT(engine->calls, IsEmpty());
  at(3500ms);
  EXPECT_THAT(engine->calls, ElementsAre("requestEnable(true)", "registerObservers"));
  at(10000ms);
  EXPECT_THAT(engine->calls, ElementsAre("requestEnable(true)", "registerObservers"));
}

// Go Bright at 2.0 s, the countdown begins at 2.5 s; the page's timer ticks every second from
// the window's opening (3 s is the first tick after the start).
TEST_F(OnboardingViewModelTest, CountdownDigitsResultAndCloseRow) {
  open();
  toPrompt();
  at(1900ms);
  EXPECT_EQ(vm->liftOff().countdown(), 4.0);  // the timer ran, but changed nothing yet
  at(2000ms);
  vm->goBright();
  vm->goBright();  // the prompt is gone: its button takes no second press
  at(2499ms);
  EXPECT_THAT(engine->calls, IsEmpty());
  at(2500ms);
  EXPECT_TRUE(vm->liftOff().startCountingdown());
  EXPECT_THAT(engine->calls, ElementsAre("requestEnable(true)", "registerObservers"));

  struct Tick {
    double countdown;
    bool show3, show2, show1, showText, closeRow;
  };
  const Tick ticks[] = {
      {3, true, false, false, false, false},  {2, false, true, false, false, false},
      {1, false, false, true, false, false},  {0, false, false, false, true, false},
      {-1, false, false, false, true, false}, {-2, false, false, false, true, true},
      {-3, false, false, false, true, true},
  };
  auto t = 3000ms;
  for (const Tick& tick : ticks) {
    at(t - 1ms);
    EXPECT_EQ(vm->liftOff().countdown(), tick.countdown + 1);
    at(t);
    const auto& page = vm->liftOff();
    EXPECT_EQ(page.countdown(), tick.countdown);
    EXPECT_EQ(page.show3(), tick.show3) << tick.countdown;
    EXPECT_EQ(page.show2(), tick.show2) << tick.countdown;
    EXPECT_EQ(page.show1(), tick.show1) << tick.countdown;
    EXPECT_EQ(page.showText(), tick.showText) << tick.countdown;
    EXPECT_EQ(page.showCloseButton(), tick.closeRow) << tick.countdown;
    t += 1000ms;
  }
  EXPECT_THAT(engine->calls, ElementsAre("requestEnable(true)", "registerObservers"));
}

TEST_F(OnboardingViewModelTest, CloseWindowStoresBothFlagsAndClosesWithoutRegistering) {
  open();
  toPrompt();
  vm->closeWindow();  // not shown yet: no effect
  EXPECT_FALSE(window->isClosed());
  vm->goBright();
  at(8500ms);
  ASSERT_TRUE(vm->liftOff().showCloseButton());
  engine->calls.clear();
  vm->closeWindow();
  EXPECT_TRUE(seenBoth());
  EXPECT_TRUE(window->isClosed());
  EXPECT_THAT(engine->calls, IsEmpty());
  EXPECT_FALSE(vm->isLive());
  // The countdown ends with the window.
  const double countdown = vm->liftOff().countdown();
  at(20000ms);
  EXPECT_EQ(vm->liftOff().countdown(), countdown);
}

// The close button acts the same on every page.
TEST_F(OnboardingViewModelTest, TheCloseButtonStoresBothFlagsRegistersAndCloses) {
  for (auto closeAt : {100ms, 1500ms, 2000ms, 9000ms}) {
    SCOPED_TRACE(closeAt.count());
    freshMac();
    open();
    vm->getStarted();
    if (closeAt > 2000ms) {
      at(2000ms);
      vm->goBright();
    }
    at(closeAt);
    const auto before = engine->calls.size();
    vm->close();
    EXPECT_TRUE(seenBoth());
    EXPECT_TRUE(window->isClosed());
    ASSERT_EQ(engine->calls.size(), before + 1);
    EXPECT_EQ(engine->calls.back(), "registerObservers");
    vm.reset();
  }
}

TEST_F(OnboardingViewModelTest, WithoutAWindowTheButtonsStillStoreAndRegister) {
  vm = std::make_unique<OnboardingViewModel>(mac->platform(), engine, HostingWindow());
  vm->windowOpened();
  vm->close();
  EXPECT_TRUE(seenBoth());
  EXPECT_THAT(engine->calls, ElementsAre("registerObservers"));
  EXPECT_FALSE(vm->isLive());
}

// Mend: once the window is closed nothing calls the engine, however the window was closed and
// whatever comes later.
TEST_F(OnboardingViewModelTest, AfterCloseNothingCallsTheEngine) {
  enum class How { closeButton, elsewhere, presenterTold };
  for (How how : {How::closeButton, How::elsewhere, How::presenterTold}) {
    for (bool duringPrompt : {true, false}) {
      SCOPED_TRACE(static_cast<int>(how) * 10 + duringPrompt);
      freshMac();
      open();
      vm->getStarted();
      // During the prompt, or between "Get Started" and the steps that would start the lift-off.
      at(duringPrompt ? 1900ms : 1000ms);
      switch (how) {
        case How::closeButton:
          vm->close();
          break;
        case How::elsewhere:
          window->close();
          break;
        case How::presenterTold:
          vm->windowClosed();
          break;
      }
      const auto calls = engine->calls;
      at(5000ms);
      postBrightness(0.3f);
      postBrightness(1.0f);
      at(60000ms);
      EXPECT_EQ(engine->calls, calls);
      EXPECT_FALSE(vm->isLive());
      EXPECT_EQ(vm->liftOff().countdown(), 4.0);
      vm.reset();
    }
  }
}

// The presenter makes the screen before its window: the window is looked up when needed.
TEST_F(OnboardingViewModelTest, AWindowThatArrivesLaterIsFollowed) {
  platform::WindowRef later;
  vm = std::make_unique<OnboardingViewModel>(mac->platform(), engine,
                                             HostingWindow(HostingWindow::Lookup([&] { return later; })));
  vm->windowOpened();
  vm->getStarted();
  at(500ms);
  EXPECT_TRUE(vm->isLive());
  later = window;
  at(1900ms);
  EXPECT_TRUE(vm->liftOff().showExplanation());
  window->close();
  postBrightness(1.0f);
  at(5000ms);
  EXPECT_FALSE(vm->isLive());
  EXPECT_THAT(engine->calls, IsEmpty());
}

TEST_F(OnboardingViewModelTest, TheViewModelGoingAwayLeavesNothingBehind) {
  open();
  toPrompt();
  pressBrightnessKey(std::int64_t{1});  // dead time: nothing
  at(3000ms);
  pressBrightnessKey(std::int64_t{1});  // a release is now due
  vm->goBright();
  vm.reset();
  postBrightness(1.0f);
  pressBrightnessKey(std::int64_t{-1});
  at(10000ms);
  EXPECT_THAT(engine->calls, IsEmpty());
  EXPECT_EQ(mac->center().observationCount(), 0u);
}

TEST_F(OnboardingViewModelTest, ThePropertyTableFollowsThePagesAndTheKeyboard) {
  open();
  int changes = 0;
  auto observation = vm->observeChanged([&] { ++changes; });
  toPrompt();
  EXPECT_GT(changes, 0);
  EXPECT_EQ(viewBool(vm->property("showExplanation"), false), true);
  EXPECT_EQ(viewBool(vm->property("showKeyboard"), false), true);
  EXPECT_EQ(viewBool(vm->property("animateKeyboard"), true), false);
  at(2900ms);  // slid in at 2.3 s; keys count from the third firing at 2.85 s
  EXPECT_EQ(viewBool(vm->property("animateKeyboard"), false), true);
  pressBrightnessKey(std::int64_t{1});
  EXPECT_EQ(viewBool(vm->property("upTapped"), false), true);
  EXPECT_TRUE(vm->invoke("goBright"));
  EXPECT_EQ(viewBool(vm->property("upTapped"), true), false);
  at(4000ms);
  EXPECT_EQ(std::get<double>(vm->property("countdown")), 3.0);
  EXPECT_EQ(viewBool(vm->property("live"), false), true);
  const int before = changes;
  EXPECT_TRUE(vm->invoke("close"));
  EXPECT_TRUE(window->isClosed());
  // The view hears that the window's work ended, and closes a window of its own.
  EXPECT_GT(changes, before);
  EXPECT_EQ(viewBool(vm->property("live"), true), false);
}

// The countdown asks the real engine for the onboarding enable, and the boost comes on.
class OnboardingWithEngineTest : public EngineTest {};

TEST_F(OnboardingWithEngineTest, TheLiftOffSwitchesTheBoostOn) {
  auto requests = std::make_shared<OrvaneMainRequests>(engine);
  auto window = mac->windows().createWindow({.contentRect = {0, 0, 800, 600}});
  OnboardingViewModel vm(mac->platform(), requests, HostingWindow(window));
  vm.windowOpened();
  vm.getStarted();
  mac->advance(1800ms);
  vm.goBright();
  mac->advance(500ms);
  EXPECT_TRUE(engine->wantsOrvaneEnabled());
  EXPECT_FALSE(linesStartingWith("orvane enable begin onboarding").empty());
  mac->advance(4s);
  EXPECT_EQ(engine->orvaneState(), OrvaneState::on);
  EXPECT_TRUE(vm.liftOff().showText());
}

}  // namespace
}  // namespace orvane::testing

/*
 * Tests the new-version screen state on the simulated Mac of OnboardingTest, with a hosting window
 * and a recording engine. Each test builds the state, calls windowOpened, and drives it by direct
 * calls, by invoke through the property table, or by closing the window. It then checks the two
 * stored preference flags, whether the window closed, the engine calls and the live state.
 */
#include "Orvane/Screens/NewVersionState.h"

#include <gmock/gmock.h>

#include "OnboardingFixture.h"

namespace orvane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class NewVersionStateTest : public OnboardingTest {
 protected:
  // Construction is followed at once by windowOpened, which every timed step below depends on; the
  // last constructor argument is left at its default here.
  NewVersionState& open() {
    vm = std::make_unique<NewVersionState>(mac->platform(), engine, hosting());
    vm->windowOpened();
    return *vm;
  }
  std::unique_ptr<NewVersionState> vm;
};

TEST_F(NewVersionStateTest, OpensWithThePageShownAndItsTexts) {
  open();
  EXPECT_TRUE(vm->showFirstPage());
  // The on-show step has passed by 600 ms and leaves the already shown page as it is.
  at(600ms);
  EXPECT_TRUE(vm->showFirstPage());
  EXPECT_EQ(viewText(vm->property("title")), "Orvane 2.0");
  EXPECT_EQ(viewText(vm->property("subtitle")), "CLARITY MODE UPDATE");
  const auto features = std::get<ViewRecords>(vm->property("features"));
  std::vector<std::string> texts;
  for (const auto& row : features) texts.push_back(std::get<std::string>(row.at("text")));
  EXPECT_THAT(texts, ElementsAre("🔆 Even more seamless", "🔋 99% Less CPU Usage", "🎥 Better video support",
                                 "🌙 Eclipse Mode"));
  // Nothing of the first onboarding's flags.
  EXPECT_EQ(defaults().exactBool("inOnboarding"), std::nullopt);
}

TEST_F(NewVersionStateTest, ContinueStoresBothFlagsAndClosesWithoutRegistering) {
  open();
  // Unlike close, finish makes no engine call, so calls stays empty.
  EXPECT_TRUE(vm->invoke("finish"));
  EXPECT_EQ(defaults().exactBool("seenOnboarding"), true);
  EXPECT_EQ(defaults().exactBool("seenV2Onboarding"), true);
  EXPECT_TRUE(window->isClosed());
  EXPECT_THAT(engine->calls, IsEmpty());
  EXPECT_FALSE(vm->isLive());
}

TEST_F(NewVersionStateTest, TheCloseButtonAlsoRegistersTheEngineObservers) {
  open();
  vm->close();
  EXPECT_EQ(defaults().exactBool("seenOnboarding"), true);
  EXPECT_EQ(defaults().exactBool("seenV2Onboarding"), true);
  EXPECT_TRUE(window->isClosed());
  EXPECT_THAT(engine->calls, ElementsAre("registerObservers"));
  vm->close();  // the window is gone: a second press cannot happen, and does nothing
  EXPECT_THAT(engine->calls, ElementsAre("registerObservers"));
}

TEST_F(NewVersionStateTest, TheViewClosingItsWindowEndsIt) {
  open();
  int changes = 0;
  auto observation = vm->observeChanged([&] { ++changes; });
  EXPECT_EQ(viewBool(vm->property("live"), false), true);
  // Closing from the view reports exactly one change and turns live false, after which finish
  // stores no flag.
  EXPECT_TRUE(vm->invoke("windowClosed"));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(viewBool(vm->property("live"), true), false);
  vm->finish();  // gone: nothing is stored
  EXPECT_EQ(defaults().exactBool("seenOnboarding"), std::nullopt);
}

TEST_F(NewVersionStateTest, ItsStepEndsWithTheWindow) {
  // Made with false, the first page is hidden at first; closing the window before the on-show step
  // means the page is not shown even at 1000 ms.
  vm = std::make_unique<NewVersionState>(mac->platform(), engine, hosting(), false);
  vm->windowOpened();
  window->close();
  at(1000ms);
  EXPECT_FALSE(vm->showFirstPage());
  EXPECT_FALSE(vm->isLive());
}

}  // namespace
}  // namespace orvane::testing

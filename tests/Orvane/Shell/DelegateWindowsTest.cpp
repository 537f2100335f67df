/*
 * Checks how the app delegate opens its support, onboarding and what's-new windows, its settings
 * window and its update and quit actions. It runs against a simulated Mac whose trace records
 * window and analytics calls in order. Each test starts from a launched delegate with a cleared
 * trace. Window numbers in the trace count up across a whole test, so each expected "#n" depends
 * on every window made before it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "StartUpFixture.h"

namespace orvane::testing {
namespace {

using ::testing::ElementsAre;

// A returning user, so that no window opens by itself.
class DelegateWindowsTest : public StartUpTest {
 protected:
  // Both onboarding flags are set before start(), so launch opens no window. The trace is cleared
  // afterwards so each test sees only its own calls.
  DelegateWindowsTest() {
    defaults().set("seenOnboarding", true);
    defaults().set("seenV2Onboarding", true);
    start();
    mac->trace().clear();
  }
};

TEST_F(DelegateWindowsTest, EachKindTracksItsEventInItsPlaceAndClosesThePreviousWindowFirst) {
  delegate->showSupport();
  // Support: tracked after its window is shown.
  EXPECT_TRUE(mac->trace().inOrder({"win.create", "win.front", "track show_support"}));
  // Kept to show that a second show makes a new window instead of reusing this one.
  const auto first = delegate->windowRef_Support();
  mac->trace().clear();
  delegate->showSupport();
  EXPECT_TRUE(mac->trace().inOrder({"win.close #1", "win.create", "win.front #2", "track show_support"}));
  EXPECT_TRUE(first->window()->isClosed());
  EXPECT_NE(delegate->windowRef_Support(), first);

  // The first onboarding: tracked before its window is made.
  mac->trace().clear();
  delegate->showOnboarding();
  delegate->showOnboarding();
  // Support used #1 and #2, so the first onboarding window is #3. The event is tracked before each
  // create, and the second show closes #3 first.
  EXPECT_TRUE(mac->trace().inOrder({"track show_onboarding", "win.create", "win.close #3", "track show_onboarding",
                                    "win.create"}));
  // What's new: no event.
  mac->trace().clear();
  delegate->showV2Onboarding();
  delegate->showV2Onboarding();
  // Onboarding made #3 and #4, so the first what's-new window is #5.
  EXPECT_TRUE(mac->trace().inOrder({"win.create", "win.close #5", "win.create"}));
  EXPECT_TRUE(mac->trace().withPrefix("track").empty());

  // "Load" comes from start-up, before the trace was cleared. The what's-new shows add nothing
  // here.
  EXPECT_THAT(analytics.events, ElementsAre("Load", "show_support", "show_support", "show_onboarding", "show_onboarding"));
  EXPECT_EQ(delegate->windowRef_Support()->window()->props().level, 1);
  EXPECT_EQ(delegate->windowRef_Onboarding()->window()->props().level, 3);
  EXPECT_EQ(delegate->windowRef_V2Onboarding()->window()->props().title, "Onboarding");
}

TEST_F(DelegateWindowsTest, AWindowTheUserClosedStaysInItsFieldAndIsFittedAgainWithoutShowing) {
  delegate->showSupport();
  const auto support = delegate->windowRef_Support();
  support->window()->close();
  // Runs the deferred second fitting, which must neither reopen nor drop the closed window.
  mac->runReady();  // the second fitting runs on the closed window
  EXPECT_FALSE(support->window()->isVisible());
  EXPECT_EQ(delegate->windowRef_Support(), support);
  // The next show closes it again (no effect) and replaces it.
  delegate->showSupport();
  EXPECT_NE(delegate->windowRef_Support(), support);
  EXPECT_TRUE(delegate->windowRef_Support()->window()->isVisible());
}

TEST_F(DelegateWindowsTest, TheSettingsWindowIsBuiltOnceAndReopensTheLastPane) {
  EXPECT_EQ(delegate->preferencesWindowController(), nullptr);
  delegate->showPreferences();
  auto* controller = delegate->preferencesWindowController();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->selectedPane(), "general");
  // Picks a pane in the only settings window made so far. runReady then runs the work the click
  // queued before the window is closed.
  mac->settingsWindows().made().front()->click("automations");
  mac->runReady();
  controller->window()->close();
  delegate->showPreferences();
  EXPECT_EQ(delegate->preferencesWindowController(), controller);
  // Showing again reuses the controller and its window instead of building another.
  EXPECT_EQ(mac->settingsWindows().made().size(), 1u);
  EXPECT_EQ(controller->selectedPane(), "automations");
  EXPECT_TRUE(controller->window()->isVisible());
}

TEST_F(DelegateWindowsTest, TheMenusUpdateCheckAndQuit) {
  mac->application().finishLaunching(*delegate);
  delegate->checkForUpdates();
  EXPECT_EQ(mac->updater().checks(), 1);
  delegate->quitOrvane();
  // Termination starts before the stop notice is posted and ends with code 0.
  EXPECT_TRUE(mac->trace().inOrder({"app.terminate", "post stopOrvane", "app.terminated 0"}));
}

}  // namespace
}  // namespace orvane::testing

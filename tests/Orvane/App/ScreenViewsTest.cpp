// The screens as the composition root hosts them on the simulated Mac: each window and pane
// holds its screen's model, told each time the view is put in a window.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "../EngineFixture.h"
#include "Orvane/App/OrvaneApplication.h"
#include "Orvane/App/SimScreenViews.h"
#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Shell/AppDelegate.h"
#include "Orvane/Shell/Shortcut.h"
#include "Orvane/Shell/ShortcutRegistrar.h"
#include "Platform/Sim/SimWindows.h"

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;

class ScreenViewsTest : public SimLogTest {
 protected:
  ScreenViewsTest() {
    mac->addBuiltInXdr();
    mac->system().setBootTime(mac->loop().now() - std::chrono::hours(1));
    app = std::make_unique<OrvaneApplication>(mac->platform(), ApplicationSettings{},
                                              OrvaneApplication::Options{.screenHost = &views});
    app->launch();
    mac->advance(3s);
  }

  static std::shared_ptr<sim::SimView> simView(const platform::ViewRef& view) {
    return std::dynamic_pointer_cast<sim::SimView>(view);
  }

  SimScreenViews views{mac->windows()};
  std::unique_ptr<OrvaneApplication> app;
};

TEST_F(ScreenViewsTest, EachPaneHoldsItsModelAtItsSizeAndLoadsItWhenShown) {
  // Stored before the pane is first shown: the pane reads it when shown, not when made.
  mac->preferences().standard().set("turnOffBelowBatteryPercentage", std::int64_t{7});
  app->delegate().showPreferences();
  auto* controller = app->delegate().preferencesWindowController();
  ASSERT_NE(controller, nullptr);

  const std::pair<const char*, const char*> panes[] = {{"general", "GeneralView"},
                                                       {"shortcuts", "ShortcutsPane"},
                                                       {"automations", "AutomationsPane"},
                                                       {"about", "AboutPane"}};
  for (const auto& [identifier, screen] : panes) {
    SCOPED_TRACE(identifier);
    auto view = simView(controller->paneView(identifier));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->hostedScreenName(), screen);
    ASSERT_TRUE(view->hostedModel());
    EXPECT_EQ(view->fittingSize().width, 450);
  }
  auto automations = simView(controller->paneView("automations"))->hostedModel();
  EXPECT_EQ(automations->property("turnOffBelowBatteryPercentage"), platform::ViewValue(std::int64_t{10}));
  controller->selectPane("automations");
  EXPECT_EQ(controller->window()->contentView(), controller->paneView("automations"));
  EXPECT_EQ(automations->property("turnOffBelowBatteryPercentage"), platform::ViewValue(std::int64_t{7}));
  EXPECT_EQ(controller->window()->frame().width, 450);
}

// Whichever way the Shortcuts pane leaves its window, a recording ends with it as by Escape: the
// chord stays, and the shortcut works at once.
TEST_F(ScreenViewsTest, AShortcutRecordingEndsWhenTheShortcutsPaneLeavesItsWindow) {
  app->delegate().showPreferences();
  auto* controller = app->delegate().preferencesWindowController();
  ASSERT_NE(controller, nullptr);
  const auto pane = simView(controller->paneView("shortcuts"))->hostedModel();
  ASSERT_TRUE(pane);
  auto& registrar = app->delegate().shortcutRegistrar();
  const auto chord = registrar.shortcut(shortcut_names::toggleOrvane);
  ASSERT_TRUE(chord);
  const auto recording = [&] {
    return std::get<bool>(std::get<platform::ViewRecords>(pane->property("recorders")).at(0).at("recording"));
  };

  const std::pair<const char*, std::function<void()>> ways[] = {
      {"another pane chosen", [&] { controller->selectPane("automations"); }},
      {"closed by the user", [&] { controller->window()->performClose(); }},
      {"closed by the program", [&] { controller->window()->close(); }},
  };
  for (const auto& [way, leave] : ways) {
    SCOPED_TRACE(way);
    app->delegate().showPreferences();
    controller->selectPane("shortcuts");
    pane->invoke("startRecording", {std::string("toggleOrvane")});
    ASSERT_TRUE(registrar.isRecording());
    ASSERT_TRUE(recording());

    leave();
    EXPECT_FALSE(recording());
    EXPECT_FALSE(registrar.isRecording());
    EXPECT_EQ(registrar.shortcut(shortcut_names::toggleOrvane), chord);
    const bool wanted = app->engine()->wantsOrvaneEnabled();
    mac->input().pressKey(chord->carbonKeyCode, chord->carbonModifiers);
    mac->input().releaseKey(chord->carbonKeyCode, chord->carbonModifiers);
    mac->advance(1s);
    EXPECT_NE(app->engine()->wantsOrvaneEnabled(), wanted);
  }
}

TEST_F(ScreenViewsTest, TheModalWindowsHoldTheirModelsAndAScreenWithoutOneIsAPlaceholder) {
  app->delegate().showSupport();
  auto support = simView(app->delegate().windowRef_Support()->window()->contentView());
  ASSERT_TRUE(support);
  EXPECT_EQ(support->hostedScreenName(), "SupportScreen");
  EXPECT_TRUE(support->hostedModel());
  EXPECT_EQ(app->delegate().windowRef_Support()->window()->frame().width, 900);

  // The onboarding windows hold theirs too, told when the window opened; their own buttons
  // close the window they are in.
  app->delegate().showV2Onboarding();
  const auto whatsNewWindow = app->delegate().windowRef_V2Onboarding()->window();
  auto whatsNew = simView(whatsNewWindow->contentView());
  ASSERT_TRUE(whatsNew);
  EXPECT_EQ(whatsNew->hostedScreenName(), "OnboardingV2Screen");
  ASSERT_TRUE(whatsNew->hostedModel());
  std::weak_ptr<platform::ViewModel> alive = whatsNew->hostedModel();
  platform::ViewModel* model = whatsNew->hostedModel().get();
  whatsNew.reset();
  EXPECT_EQ(model->property("title"), platform::ViewValue(std::string("Orvane 2.0")));
  // "Continue" closes the window from inside its own call: the view and its model stay until
  // the main loop turns.
  EXPECT_TRUE(model->invoke("finish", {}));
  EXPECT_TRUE(whatsNewWindow->isClosed());
  EXPECT_EQ(mac->preferences().standard().exactBool("seenV2Onboarding"), true);
  EXPECT_FALSE(alive.expired());
  mac->runReady();
  EXPECT_TRUE(alive.expired());

  // Closed by the program rather than by its own buttons (a new onboarding replaces it): the
  // screen ends its work at once, not at its next step, and nothing is stored as seen.
  mac->preferences().standard().remove("seenOnboarding");
  mac->preferences().standard().remove("seenV2Onboarding");
  app->delegate().showOnboarding();
  auto onboardingWindow = app->delegate().windowRef_Onboarding()->window();
  ASSERT_TRUE(onboardingWindow);
  auto onboarding = simView(onboardingWindow->contentView())->hostedModel();
  EXPECT_EQ(onboarding->property("live"), platform::ViewValue(true));
  onboardingWindow->close();
  EXPECT_EQ(onboarding->property("live"), platform::ViewValue(false));
  EXPECT_EQ(mac->preferences().standard().exactBool("seenOnboarding"), std::nullopt);

  // Closed by the user through the window itself (the window manager's close key): the same as
  // its close button, for both onboarding windows.
  for (const bool whatsNewKind : {false, true}) {
    SCOPED_TRACE(whatsNewKind ? "what's new" : "onboarding");
    mac->preferences().standard().remove("seenOnboarding");
    mac->preferences().standard().remove("seenV2Onboarding");
    if (whatsNewKind) {
      app->delegate().showV2Onboarding();
    } else {
      app->delegate().showOnboarding();
    }
    const auto window =
        (whatsNewKind ? app->delegate().windowRef_V2Onboarding() : app->delegate().windowRef_Onboarding())->window();
    auto closing = simView(window->contentView())->hostedModel();
    window->performClose();
    EXPECT_TRUE(window->isClosed());
    EXPECT_EQ(closing->property("live"), platform::ViewValue(false));
    EXPECT_EQ(mac->preferences().standard().exactBool("seenOnboarding"), true);
    EXPECT_EQ(mac->preferences().standard().exactBool("seenV2Onboarding"), true);
  }

  // A screen without a model is a placeholder with its name.
  auto placeholder = simView(views.hostScreen(ScreenKind::onboarding, nullptr, {800, 600}));
  ASSERT_TRUE(placeholder);
  EXPECT_FALSE(placeholder->hostedModel());
  EXPECT_EQ(placeholder->placeholderText(), "OnboardingScreen");
}

}  // namespace
}  // namespace orvane::testing

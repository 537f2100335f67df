// The screens as the composition root hosts them on the simulated Mac: each window and pane
// holds its screen's model, told each time the view is put in a window.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "../EngineFixture.h"
#include "Orvane/App/OrvaneApplication.h"
#include "Orvane/App/SimScreenViews.h"
#include "Orvane/Shell/AppDelegate.h"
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

TEST_F(ScreenViewsTest, SupportHoldsItsModelAndAScreenWithoutOneIsAPlaceholder) {
  app->delegate().showSupport();
  auto support = simView(app->delegate().windowRef_Support()->window()->contentView());
  ASSERT_TRUE(support);
  EXPECT_EQ(support->hostedScreenName(), "SupportScreen");
  EXPECT_TRUE(support->hostedModel());
  EXPECT_EQ(app->delegate().windowRef_Support()->window()->frame().width, 900);

  app->delegate().showV2Onboarding();
  auto whatsNew = simView(app->delegate().windowRef_V2Onboarding()->window()->contentView());
  ASSERT_TRUE(whatsNew);
  EXPECT_FALSE(whatsNew->hostedModel());
  EXPECT_EQ(whatsNew->placeholderText(), "OnboardingV2Screen");
}

}  // namespace
}  // namespace orvane::testing

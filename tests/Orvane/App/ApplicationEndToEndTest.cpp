// The whole application on the simulated Mac, from launch to quit, as the process entry builds it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "../EngineFixture.h"
#include "Orvane/App/OrvaneApplication.h"
#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Shell/AppDelegate.h"
#include "Orvane/Shell/ShortcutRegistrar.h"

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;

class ApplicationEndToEndTest : public SimLogTest {
 protected:
  ApplicationEndToEndTest() {
    builtIn = mac->addBuiltInXdr();
    pro = mac->addProDisplayXdr();
    mac->system().setBootTime(mac->loop().now() - std::chrono::hours(1));
  }
  ~ApplicationEndToEndTest() override { mac->statusBar().setMenuSessionHandler({}); }

  bool boosted() const {
    return builtIn->currentTables() == sim::scaledTables(builtIn->profileTables(), 1.45f) &&
           pro->currentTables() == sim::scaledTables(pro->profileTables(), 1.65f);
  }
  bool restored() const {
    return builtIn->currentTables() == builtIn->profileTables() && pro->currentTables() == pro->profileTables();
  }
  // Left-clicks the status item and chooses the item at the path.
  bool pick(const std::vector<std::string>& path) {
    bool picked = false;
    mac->statusBar().setMenuSessionHandler([&](sim::SimMenuSession& session) { picked = session.pick(path); });
    mac->statusBar().item()->clickLeft();
    mac->runReady();
    return picked;
  }
  void releaseToggleShortcut() {
    const auto shortcut = app->delegate().shortcutRegistrar().shortcut(shortcut_names::toggleOrvane);
    ASSERT_TRUE(shortcut);
    mac->input().pressKey(shortcut->carbonKeyCode, shortcut->carbonModifiers);
    mac->input().releaseKey(shortcut->carbonKeyCode, shortcut->carbonModifiers);
    mac->runReady();
  }

  sim::SimScreenRef builtIn;
  sim::SimScreenRef pro;
  RecordingAnalytics analytics{mac->trace()};
  std::unique_ptr<OrvaneApplication> app;
};

TEST_F(ApplicationEndToEndTest, AFreshInstallFromLaunchToQuit) {
  app = std::make_unique<OrvaneApplication>(mac->platform(), ApplicationSettings{},
                                            OrvaneApplication::Options{.analytics = &analytics});
  app->launch();
  OrvaneMain& engine = *app->engine();
  // A manual launch switches the boost on; the Dock icon comes at 1.0 s, the onboarding at 1.5 s.
  ASSERT_TRUE(mac->statusBar().item());
  mac->advance(3s);
  EXPECT_EQ(engine.orvaneState(), OrvaneState::on);
  EXPECT_TRUE(boosted());
  EXPECT_EQ(mac->statusBar().item()->imageName(), "orvane-icon-colored");
  EXPECT_EQ(mac->application().activationPolicy(), platform::ActivationPolicy::Regular);
  ASSERT_TRUE(app->delegate().windowRef_Onboarding());
  EXPECT_TRUE(app->delegate().windowRef_Onboarding()->window()->isVisible());

  // The settings window from the status menu, then Support.
  EXPECT_TRUE(pick({"Preferences..."}));
  ASSERT_NE(app->delegate().preferencesWindowController(), nullptr);
  EXPECT_EQ(app->delegate().preferencesWindowController()->selectedPane(), "general");
  EXPECT_TRUE(pick({"Support"}));
  EXPECT_TRUE(app->delegate().windowRef_Support()->window()->isVisible());

  // The battery rule stops the boost when the charge drops to its threshold.
  mac->preferences().standard().set("turnOffBelowBattery", true);
  mac->power().setCharge(10, false, false, false);
  mac->power().notifyPowerSourcesChanged();
  mac->runReady();
  EXPECT_EQ(engine.orvaneState(), OrvaneState::off);
  EXPECT_TRUE(restored());

  // The shortcut switches it on again (the charge is back up).
  mac->power().setCharge(80, true, true, false);
  mac->power().notifyPowerSourcesChanged();
  releaseToggleShortcut();
  mac->advance(3s);
  EXPECT_TRUE(boosted());

  // Quit from the menu: the colour settings come back before the process ends.
  EXPECT_TRUE(pick({"Quit Orvane"}));
  EXPECT_EQ(mac->application().exitStatus(), 0);
  EXPECT_TRUE(restored());
  EXPECT_EQ(engine.orvaneState(), OrvaneState::off);

  for (const char* event : {"Load", "orvane_enable", "show_onboarding", "show_support", "orvane_disable"}) {
    EXPECT_THAT(analytics.events, Contains(event));
  }
}

// A display that loses its extended range while boosted raises the issue alert, unless the
// application starts at login: the engine hears the shell's launch-at-login switch.
class LaunchAtLoginSeamTest : public ApplicationEndToEndTest {
 protected:
  std::vector<std::string> alertsWhenTheRangeIsLost(bool launchesAtLogin) {
    mac->loginItems().setStatus(launchesAtLogin ? platform::LoginItemStatus::enabled
                                                : platform::LoginItemStatus::notRegistered);
    app = std::make_unique<OrvaneApplication>(mac->platform(), ApplicationSettings{},
                                              OrvaneApplication::Options{.analytics = &analytics});
    app->launch();
    mac->advance(3s);
    EXPECT_EQ(app->engine()->orvaneState(), OrvaneState::on);
    EXPECT_EQ(app->launchAtLogin().isEnabled(), launchesAtLogin);
    builtIn->forceEdr(1.0);
    mac->center().post(std::string(notification_names::systemBrightnessChanged), {},
                       {{std::string(notification_names::directionKey), std::int64_t{-1}}});
    mac->runReady();
    std::vector<std::string> messages;
    for (const auto& alert : mac->alerts().shown()) messages.push_back(alert.alert.messageText);
    return messages;
  }
};

TEST_F(LaunchAtLoginSeamTest, WithoutLaunchAtLoginTheIssueIsShown) {
  EXPECT_THAT(alertsWhenTheRangeIsLost(false), Contains("Could not enable Orvane on\nBuilt-in Retina Display"));
}

TEST_F(LaunchAtLoginSeamTest, LaunchingAtLoginItStaysQuiet) {
  EXPECT_TRUE(alertsWhenTheRangeIsLost(true).empty());
}

}  // namespace
}  // namespace orvane::testing

/*
 * Checks the application delegate's start-up with the StartUpTest fixture. Each test sets up the
 * simulated Mac first: preferences, bundle info, boot time or power. It then calls start() or
 * startAndLaunch() and checks the shared trace, the recorded analytics events, the captured HTTP
 * requests and the stored preferences. Delayed steps are reached by advancing the simulated clock,
 * and paired assertions on either side of an advance fix a delay to the millisecond. Table-driven
 * tests reset the delegate and clear the trace at the top of each row, because every start()
 * builds a new delegate over the same Mac, whose preferences, requests and alerts carry over.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "Orvane/Engine/PreferenceKeys.h"
#include "StartUpFixture.h"

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

TEST_F(StartUpTest, TheWholeStartUpInItsOrder) {
  // The battery rule on and the charge low, so that the battery subscription shows as a stop.
  defaults().set("turnOffBelowBattery", true);
  mac->power().setCharge(5, false, false, false);
  startAndLaunch();
  EXPECT_TRUE(mac->trace().inOrder({
      "test.engine",
      "log process start",
      "crashReporter.start",
      "track Load",
      "app.stdout 💕 Orvane loves you, no matter what",
      "updater.start",
      "http GET https://hits.example.test/hit/com.quillmoss.orvane/newInstall",
      "hotkey.register 9 mods=0x1900",  // toggleOrvane's key-up handler
      "hotkey.register 2 mods=0x1900",  // toggleEclipse's
      "post stopOrvane",                // the battery rules run at subscription
      "app.willFinishLaunching",
      "app.didFinishLaunching",
      "log launch decision: manual launch: enable",
      "log app start version=1.0.0",
      "app.syslog 🔆 Creating Menu Bar Item",
      "statusItem.create",
      "hotkey.register 145 mods=0x0",  // the brightness keys, down then up
      "hotkey.register 144 mods=0x0",
      "log orvane enable begin normal generation 0",
  }));
  // The delayed steps: the Dock icon at 1.0 s, the first onboarding at 1.5 s.
  EXPECT_TRUE(mac->trace().withPrefix("app.policy").empty());
  // One second of simulated time reaches the Dock-icon step, and the policy becomes regular
  // because nothing has hidden the icon.
  mac->advance(1s);
  EXPECT_THAT(mac->trace().withPrefix("app.policy"), ElementsAre("app.policy regular"));
  // The clock is now at 1.499 s, 1 ms short of the 1.5 s onboarding delay, so the window must not
  // exist yet.
  mac->advance(499ms);
  EXPECT_FALSE(delegate->windowRef_Onboarding());
  // This last millisecond brings the clock to exactly 1.5 s, which is when the window must appear
  // and be visible.
  mac->advance(1ms);
  ASSERT_TRUE(delegate->windowRef_Onboarding());
  EXPECT_TRUE(delegate->windowRef_Onboarding()->window()->isVisible());
}

// A first run stores the bundle's install source, sends the new-install hit, records it as sent
// and shows the Dock icon. A second delegate over the same preferences must then behave as a
// returning launch.
TEST_F(StartUpTest, AFreshInstallationOnceAndAReturningLaunch) {
  // No source is stored yet, so the bundle's value "site" is the one that ends up in preferences.
  mac->bundle().setInfoString("appInstallSource", "site");
  startAndLaunch();
  // Two seconds passes both the 1.0 s Dock step and the 1.5 s onboarding step, so all three events
  // are in by the time they are checked.
  mac->advance(2s);
  EXPECT_THAT(analytics.events, ElementsAre("Load", "orvane_enable", "show_onboarding"));
  EXPECT_EQ(defaults().exactBool("showDockIcon"), true);
  EXPECT_EQ(defaults().exactBool("newInstallSent"), true);
  EXPECT_EQ(defaults().exactString("appInstallSource"), "site");
  EXPECT_EQ(mac->application().activationPolicy(), platform::ActivationPolicy::Regular);
  EXPECT_EQ(http.requests.size(), 1u);
  EXPECT_EQ(mac->application().standardOutputLines().size(), 1u);

  // The next launch: the hit is not sent again, a stored source wins over the bundle's, the ring
  // light starts off, and (onboarding seen, what's new not) only the what's-new window opens,
  // 1.0 s after start-up.
  delegate.reset();
  defaults().set("seenOnboarding", true);
  defaults().set("appInstallSource", "store");
  defaults().set("ringLightEnabled", true);
  // Clearing the events lets the check below see only what the second start-up records.
  analytics.events.clear();
  // Only start(), not a launch: the ring-light reset and the stored source are already in place
  // after construction.
  start();
  EXPECT_EQ(defaults().exactBool("ringLightEnabled"), false);
  EXPECT_EQ(defaults().exactString("appInstallSource"), "store");
  // The what's-new window is pinned to exactly 1.0 s: absent at 999 ms, present after 1 more ms.
  mac->advance(999ms);
  EXPECT_FALSE(delegate->windowRef_V2Onboarding());
  mac->advance(1ms);
  ASSERT_TRUE(delegate->windowRef_V2Onboarding());
  // The clock is now at 3.0 s, well past the 1.5 s onboarding delay, so the first onboarding's
  // absence shows that it is skipped and not just late.
  mac->advance(2s);
  EXPECT_FALSE(delegate->windowRef_Onboarding());
  EXPECT_THAT(analytics.events, ElementsAre("Load"));
  // The TracingHttp object outlives both delegates, so the count is cumulative; still 1 means the
  // second start-up sent nothing.
  EXPECT_EQ(http.requests.size(), 1u);
}

// The delegate is built directly with an engine and empty ShellSeams, so there is no analytics
// client and no hit address. The stored false must still suppress the install hit.
TEST_F(StartUpTest, AStoredFalseCountsAsSentAndWithoutAnAnalyticsClientNothingIsTracked) {
  defaults().set("newInstallSent", false);
  delegate = std::make_unique<AppDelegate>(mac->platform(), OrvaneMain::create(mac->platform()), ShellSeams{});
  EXPECT_TRUE(http.requests.empty());
  EXPECT_TRUE(analytics.events.empty());
}

TEST_F(StartUpTest, DockIconMigration) {
  struct Case {
    std::optional<bool> showDockIcon;
    std::optional<bool> dockIconHidden;
    bool shown;
    std::optional<bool> hiddenAfter;  // what is left of "dockIconHidden"
  };
  // Each row gives the stored showDockIcon, the stored dockIconHidden, the expected showDockIcon
  // afterwards and what should remain of dockIconHidden; nullopt means the key is absent. For
  // example, row two stores only dockIconHidden=true, so showDockIcon becomes false and the old
  // key is removed.
  const Case cases[] = {
      {std::nullopt, std::nullopt, true, std::nullopt},
      {std::nullopt, true, false, std::nullopt},
      {std::nullopt, false, true, std::nullopt},
      {false, true, false, true},  // a stored setting is never migrated
      {true, std::nullopt, true, std::nullopt},
  };
  for (const Case& c : cases) {
    // The ternary mixes bool and int, so a stored value prints as 1 or 0 and an absent key as -1,
    // which tells absent apart from false in a failure message.
    SCOPED_TRACE(::testing::Message() << "showDockIcon=" << (c.showDockIcon ? *c.showDockIcon : -1)
                                      << " dockIconHidden=" << (c.dockIconHidden ? *c.dockIconHidden : -1));
    // Both keys are removed before each row so that the previous row's migrated value cannot
    // decide this one.
    delegate.reset();
    mac->trace().clear();
    defaults().remove("showDockIcon");
    defaults().remove("dockIconHidden");
    if (c.showDockIcon) defaults().set("showDockIcon", *c.showDockIcon);
    if (c.dockIconHidden) defaults().set("dockIconHidden", *c.dockIconHidden);
    start();
    EXPECT_EQ(defaults().exactBool("showDockIcon"), c.shown);
    EXPECT_EQ(defaults().exactBool("dockIconHidden"), c.hiddenAfter);
    // Hidden at once; shown after 1.0 s.
    EXPECT_EQ(mac->trace().withPrefix("app.policy"),
              c.shown ? std::vector<std::string>{} : std::vector<std::string>{"app.policy accessory"});
    // After one second there is exactly one policy entry either way: a hidden icon is set at once
    // and a shown one after the delay.
    mac->advance(1s);
    EXPECT_EQ(mac->trace().withPrefix("app.policy").size(), 1u);
    EXPECT_EQ(mac->application().activationPolicy(),
              c.shown ? platform::ActivationPolicy::Regular : platform::ActivationPolicy::Accessory);
  }
}

TEST_F(StartUpTest, LaunchDecisionTable) {
  struct Case {
    std::optional<double> uptime;  // nullopt: the boot time cannot be read
    std::optional<std::string> launchType;
    std::optional<bool> sessionSays;  // the system's own word on a login launch
    const char* text;
    bool enables;
  };
  // Each row gives the seconds since boot, the stored launch type, the login session's own word,
  // the logged decision and whether the boost is wanted. The 200.0 and 199.9 rows place the
  // boundary: 200 s counts as a manual launch, while 199.9 s counts as a login launch. "Launch &
  // Enable" is not a recognised value and behaves like no setting.
  const Case cases[] = {
      {3600, std::nullopt, std::nullopt, "manual launch: enable", true},
      {200.0, "Launch but don't Enable", std::nullopt, "manual launch: enable", true},
      {199.9, std::nullopt, std::nullopt, "login item: not configured to launch", false},
      {10, "Launch but don't Enable", std::nullopt, "login item: do not enable", false},
      {10, "Launch and Enable", std::nullopt, "login item: enable", true},
      {10, "Launch & Enable", std::nullopt, "login item: not configured to launch", false},
      {std::nullopt, "Launch and Enable", std::nullopt, "login item: enable", true},
      {std::nullopt, std::nullopt, std::nullopt, "login item: not configured to launch", false},
      // Where the system can tell (the Linux autostart marker), the time since boot is not asked.
      {3600, "Launch but don't Enable", true, "login item: do not enable", false},
      {10, "Launch but don't Enable", false, "manual launch: enable", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    delegate.reset();
    // The engine pointer is cleared so the check below can only see the engine that the factory
    // makes during this row's start-up.
    engine.reset();
    mac->trace().clear();
    defaults().remove("launchType");
    if (c.launchType) defaults().set("launchType", *c.launchType);
    if (c.uptime) {
      // Seconds become milliseconds for bootedAgo, with any fraction of a millisecond truncated,
      // e.g. 3600 gives 3600000 ms.
      bootedAgo(std::chrono::milliseconds(static_cast<std::int64_t>(*c.uptime * 1000)));
    } else {
      // A null boot time makes the uptime unreadable, which the table's nullopt rows expect to be
      // treated as a login launch.
      mac->system().setBootTime(std::nullopt);
    }
    // The session's word is set on every row, nullopt included, so a previous row's answer never
    // leaks into the next.
    mac->system().setLaunchedByLoginSession(c.sessionSays);
    startAndLaunch();
    EXPECT_TRUE(hasLogLine(std::string("launch decision: ") + c.text));
    // Both the engine's wish and the delegate's stored decision must agree with the row.
    EXPECT_EQ(engine->wantsOrvaneEnabled(), c.enables);
    EXPECT_EQ(delegate->launchDecision().enable, c.enables);
  }
}

TEST_F(StartUpTest, TheAppMoverRunsAtLaunchUnlessTheBundleIsInABuildFolder) {
  // The bundle sits outside the Applications folder and is registered with the simulated folders,
  // so the mover has a bundle to offer to move.
  mac->applicationFolders().addBundle("/Users/sim/Downloads/Orvane.app");
  mac->bundle().setBundlePath("/Users/sim/Downloads/Orvane.app");
  startAndLaunch();
  // The modal alert must come between will-finish and did-finish, so the move is offered during
  // launch.
  EXPECT_EQ(mac->alerts().modalAlerts().size(), 1u);
  EXPECT_TRUE(mac->trace().inOrder({"app.willFinishLaunching", "alert.modal Move to Applications folder",
                                    "app.didFinishLaunching"}));

  delegate.reset();
  const std::string built = "/Users/sim/Library/Developer/Xcode/DerivedData/Build/Orvane.app";
  mac->applicationFolders().addBundle(built);
  mac->bundle().setBundlePath(built);
  startAndLaunch();
  // Alerts are kept by the Mac across delegates, so a count still at 1 means the build-folder
  // bundle raised none.
  EXPECT_EQ(mac->alerts().modalAlerts().size(), 1u);
}

TEST_F(StartUpTest, QuittingStopsTheBoostAndRestoresTheColourSettingsBeforeTheProcessEnds) {
  startAndLaunch();
  // Three seconds passes every delayed start-up step, so the boost is on and the Pro display's
  // tables differ from its profile before quitting.
  mac->advance(3s);
  ASSERT_EQ(engine->orvaneState(), OrvaneState::on);
  ASSERT_NE(pro->currentTables(), pro->profileTables());
  // Clearing the trace lets inOrder look only at the termination sequence.
  mac->trace().clear();

  mac->application().terminate();
  EXPECT_EQ(mac->application().exitStatus(), 0);
  EXPECT_TRUE(mac->trace().inOrder({"app.terminate", "log app terminating", "post stopOrvane", "gamma.restore",
                                    "app.terminated 0"}));
  EXPECT_EQ(engine->orvaneState(), OrvaneState::off);
  // Both displays must be back on their profile tables after quitting, the boosted Pro display and
  // the built-in panel alike.
  EXPECT_EQ(pro->currentTables(), pro->profileTables());
  EXPECT_EQ(builtIn->currentTables(), builtIn->profileTables());
  EXPECT_TRUE(delegate->applicationSupportsSecureRestorableState());
}

TEST_F(StartUpTest, AScreenChangeIsRelayedOnceAsTheApplicationsNotification) {
  startAndLaunch();
  mac->advance(3s);
  mac->trace().clear();
  // Display 3 is the fixture's Pro Display; moving its frame is a screen-parameter change.
  mac->displays().setFrame(3, {1512, 0, 2560, 1440});
  // runReady runs the queued tasks, where the relay and the brightness read happen.
  mac->runReady();
  EXPECT_EQ(mac->trace().withPrefix("post applicationDidChangeScreenParameters").size(), 1u);
  // The direct brightness pass reads the boosted displays' brightness right after the post.
  EXPECT_TRUE(mac->trace().inOrder({"post applicationDidChangeScreenParameters", "brightness.get"}));
}

}  // namespace
}  // namespace orvane::testing

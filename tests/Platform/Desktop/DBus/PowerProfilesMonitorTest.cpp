/*
 * Tests that PowerProfilesMonitor turns the ActiveProfile property of a fake power-profiles
 * service on the private bus into its low-power-mode flag and its change notifications.
 * startService publishes a FakeDBusObject under a bus name and path. makeMonitor builds the
 * monitor over the test's loop and bus and records the flag at each notification, and setProfile
 * changes the property later. When a service should be there from the start, startService must run
 * before makeMonitor, which waits for that service's Get.
 */
#include "Platform/Desktop/DBus/PowerProfilesMonitor.h"

#include <gtest/gtest.h>

#include <vector>

#include "../DesktopTestSupport.h"
#include "../LogCapture.h"
#include "BusServicesTest.h"
#include "Platform/Desktop/QtMainLoop.h"
#include "support/desktop/FakeDBusObject.h"

namespace orvane::platform::desktop {
namespace {

using namespace std::chrono_literals;

class PowerProfilesMonitorTest : public BusServicesTest {
 protected:
  void TearDown() override {
    // profiles_ is built on the base fixture's fake_ connection, so it is released before the base
    // teardown runs.
    profiles_.reset();
    BusServicesTest::TearDown();
  }
  void startService(const QString& name, const QString& path, const QString& profile) {
    profiles_ = std::make_unique<test::FakeDBusObject>(*fake_, path);
    profiles_->setProperty(name, "ActiveProfile", profile, false);
    ASSERT_TRUE(fake_->registerService(name));
    // The interface name is the bus name, so setProfile writes the property under the same name
    // the service was registered with.
    interface_ = name;
  }
  std::unique_ptr<PowerProfilesMonitor> makeMonitor() {
    auto monitor = std::make_unique<PowerProfilesMonitor>(loop_, *watcher_);
    // Observers read the flag again at each notification.
    observation_ = monitor->observePowerStateChanges(
        [this, m = monitor.get()](const PowerStateChange&) { changes_.push_back(m->isLowPowerModeEnabled()); });
    // Subscribed (the daemon has what the monitor's connection sent), and the service, if any,
    // asked: its answer goes out before anything the test makes the service say next.
    test::busRoundTrip(*watcher_);
    // EXPECT, not ASSERT, because gtest's ASSERT macros only work in functions returning void;
    // with no service, !profiles_ ends the wait at once.
    EXPECT_TRUE(orvane::testing::spinUntil([&] { return !profiles_ || profiles_->calls("Get") > 0; }));
    return monitor;
  }
  void setProfile(const QString& profile) { profiles_->setProperty(interface_, "ActiveProfile", profile); }

  platform::desktop::QtMainLoop loop_;
  std::unique_ptr<test::FakeDBusObject> profiles_;
  QString interface_;
  std::vector<bool> changes_;
  Observation observation_;
};

TEST_F(PowerProfilesMonitorTest, PowerSaverIsLowPowerModeUntilTheServiceGoesAway) {
  struct Service {
    const char* name;
    const char* path;
  };
  for (const Service s : {Service{"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles"},
                          Service{"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles"}}) {
    SCOPED_TRACE(s.name);
    // Each name gets a fresh service and monitor, and changes_ is emptied so the counts below
    // start at zero.
    changes_.clear();
    startService(s.name, s.path, "balanced");
    auto monitor = makeMonitor();
    EXPECT_FALSE(monitor->isLowPowerModeEnabled());

    setProfile("power-saver");
    ASSERT_TRUE(orvane::testing::spinUntil([&] { return changes_.size() == 1; }));
    EXPECT_TRUE(monitor->isLowPowerModeEnabled());
    setProfile("performance");
    ASSERT_TRUE(orvane::testing::spinUntil([&] { return changes_.size() == 2; }));
    setProfile("balanced");  // no switch of Low Power Mode
    setProfile("power-saver");
    ASSERT_TRUE(orvane::testing::spinUntil([&] { return changes_.size() == 3; }));
    fake_->unregisterService(s.name);
    ASSERT_TRUE(orvane::testing::spinUntil([&] { return changes_.size() == 4; }));
    // Traced: power-saver gives true, performance gives false, balanced gives nothing, power-saver
    // gives true again, and the service going gives false.
    EXPECT_EQ(changes_, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(monitor->isLowPowerModeEnabled());
  }
}

TEST_F(PowerProfilesMonitorTest, PowerSaverAtStartIsReadButNoSwitch) {
  startService("org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles", "power-saver");
  auto monitor = makeMonitor();
  EXPECT_TRUE(orvane::testing::spinUntil([&] { return monitor->isLowPowerModeEnabled(); }));
  // The profile found at start sets the flag, but only a switch reaches the observer.
  EXPECT_TRUE(changes_.empty());
}

TEST_F(PowerProfilesMonitorTest, WithoutTheServiceLowPowerModeIsOffAndThatIsSaidOnce) {
  test::LogCapture log;
  auto monitor = makeMonitor();
  EXPECT_FALSE(monitor->isLowPowerModeEnabled());
  EXPECT_EQ(log.count("no power-profiles service"), 1);
  EXPECT_EQ(log.lines().size(), 1);

  // The service starting later is followed from then on.
  startService("net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", "power-saver");
  // The flag is off without a service; it turns true when the service appears holding power-saver,
  // and that counts as one change.
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return changes_.size() == 1; }));
  EXPECT_TRUE(monitor->isLowPowerModeEnabled());
}

}  // namespace
}  // namespace orvane::platform::desktop

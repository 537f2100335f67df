/*
 * Tests that ScreenLockMonitor follows two sources, the login manager's session LockedHint and the
 * screensaver's GetActive answer and ActiveChanged signal, and reports locked while either of them
 * says so. The fixture publishes fakes for login1, its session object and the screensaver on the
 * private bus, builds the monitor, records the locked value of each change, and waits until each
 * service present has been asked. Tests then set properties, emit signals or remove names and wait
 * for the recorded changes; the state found at start is not recorded as a change.
 */
#include "Platform/Desktop/DBus/ScreenLockMonitor.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <vector>

#include "../DesktopTestSupport.h"
#include "../LogCapture.h"
#include "BusServicesTest.h"
#include "Platform/Desktop/QtMainLoop.h"
#include "support/desktop/FakeDBusObject.h"

namespace orvane::platform::desktop {
namespace {

using namespace std::chrono_literals;

// Both lookups in startLogin answer with this path, and session_ is published at it.
const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/_7");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");

// The monitor sees the private bus as both its system and its session bus.
class ScreenLockMonitorTest : public BusServicesTest {
 protected:
  void TearDown() override {
    // The fakes are built on the base fixture's fake_ connection, so they go before the base
    // teardown.
    login_.reset();
    session_.reset();
    screenSaver_.reset();
    BusServicesTest::TearDown();
  }

  // inSession: this process belongs to the session; otherwise only "auto" finds it.
  void startLogin(bool locked, bool inSession = true) {
    login_ = std::make_unique<test::FakeDBusObject>(*fake_, "/org/freedesktop/login1");
    const auto session = [](const QDBusMessage&) {
      return QVariantList{QVariant::fromValue(QDBusObjectPath(kSessionPath))};
    };
    // Without GetSessionByPID, the only answer comes from GetSession with the argument "auto"; any
    // other argument gets an empty reply.
    if (inSession) login_->onCall("GetSessionByPID", session);
    login_->onCall("GetSession", [session](const QDBusMessage& m) {
      return m.arguments().value(0).toString() == "auto" ? session(m) : QVariantList{};
    });
    session_ = std::make_unique<test::FakeDBusObject>(*fake_, kSessionPath);
    session_->setProperty(kSession, "LockedHint", locked, false);
    // The name is registered after both objects exist, so a monitor that sees it appear can reach
    // the session at once.
    ASSERT_TRUE(fake_->registerService("org.freedesktop.login1"));
  }
  void startScreenSaver(bool active) {
    // Reset first: assigning a new pointer would build the new object at the same path before
    // destroying the old one.
    screenSaver_.reset();
    screenSaver_ = std::make_unique<test::FakeDBusObject>(*fake_, "/org/freedesktop/ScreenSaver");
    // active is captured by copy, so each screensaver answers GetActive with the state it was
    // started with.
    screenSaver_->onCall("GetActive", [active](const QDBusMessage&) { return QVariantList{active}; });
    ASSERT_TRUE(fake_->registerService(kScreenSaver));
  }
  std::unique_ptr<ScreenLockMonitor> makeMonitor() {
    auto monitor = std::make_unique<ScreenLockMonitor>(loop_, *watcher_, *watcher_);
    observation_ = monitor->observeLockChanges([this](const ScreenLockChange& c) { changes_.push_back(c.locked); });
    // Subscribed (the daemon has what the monitor's connection sent), and each service present
    // asked: its answer goes out before anything the test makes the service say next.
    test::busRoundTrip(*watcher_);
    EXPECT_TRUE(orvane::testing::spinUntil([&] {
      return (!session_ || session_->calls("Get") > 0) && (!screenSaver_ || screenSaver_->calls("GetActive") > 0);
    }));
    return monitor;
  }

  platform::desktop::QtMainLoop loop_;
  std::unique_ptr<test::FakeDBusObject> login_, session_, screenSaver_;
  std::vector<bool> changes_;
  Observation observation_;
};

TEST_F(ScreenLockMonitorTest, FollowsTheSessionsLockedHintUntilTheLoginManagerGoesAway) {
  startLogin(false);
  auto monitor = makeMonitor();
  EXPECT_FALSE(monitor->isLocked());

  session_->setProperty(kSession, "LockedHint", true);
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return changes_.size() == 1; }));
  EXPECT_TRUE(monitor->isLocked());
  session_->setProperty(kSession, "IdleHint", true);  // other properties change nothing
  session_->setProperty(kSession, "LockedHint", false);
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return changes_.size() == 2; }));

  session_->setProperty(kSession, "LockedHint", true);
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return changes_.size() == 3; }));
  fake_->unregisterService("org.freedesktop.login1");
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return changes_.size() == 4; }));
  // Traced: locked, unlocked, locked again, then the login manager going away counts as unlocked.
  EXPECT_EQ(changes_, (std::vector<bool>{true, false, true, false}));
  EXPECT_FALSE(monitor->isLocked());
}

TEST_F(ScreenLockMonitorTest, AProgramOutsideTheSessionFollowsTheUsersSession) {
  startLogin(true, false);
  auto monitor = makeMonitor();
  // Only the "auto" lookup finds the session here; the hint is read asynchronously, hence the
  // wait.
  EXPECT_TRUE(orvane::testing::spinUntil([&] { return monitor->isLocked(); }));
  session_->setProperty(kSession, "LockedHint", false);
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return changes_.size() == 1; }));
  EXPECT_FALSE(changes_.front());
}

TEST_F(ScreenLockMonitorTest, FollowsTheScreensaverAndCountsEitherSource) {
  startLogin(false);
  startScreenSaver(false);
  auto monitor = makeMonitor();

  screenSaver_->emitSignal(kScreenSaver, "ActiveChanged", {true});
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return changes_.size() == 1; }));
  // Both sources say locked; the unlock comes when the last of them lets go.
  session_->setProperty(kSession, "LockedHint", true);
  screenSaver_->emitSignal(kScreenSaver, "ActiveChanged", {false});
  // LockedHint still holds, so the screensaver letting go must not unlock; 150 ms gives a wrong
  // change room to arrive.
  orvane::testing::spinFor(150ms);
  EXPECT_EQ(changes_.size(), 1u);
  session_->setProperty(kSession, "LockedHint", false);
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return changes_.size() == 2; }));

  // The screensaver goes away while active: that is an unlock.
  screenSaver_->emitSignal(kScreenSaver, "ActiveChanged", {true});
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return changes_.size() == 3; }));
  fake_->unregisterService(kScreenSaver);
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return changes_.size() == 4; }));
  // Traced: screensaver on, both off, screensaver on, screensaver gone.
  EXPECT_EQ(changes_, (std::vector<bool>{true, false, true, false}));

  // It comes back active: asked again, and locked.
  startScreenSaver(true);
  // The new screensaver is asked GetActive and answers true, which makes the fifth change.
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return changes_.size() == 5; }));
  EXPECT_TRUE(monitor->isLocked());
}

TEST_F(ScreenLockMonitorTest, TheStateFoundAtStartIsNoChange) {
  startScreenSaver(true);
  auto monitor = makeMonitor();
  EXPECT_TRUE(orvane::testing::spinUntil([&] { return monitor->isLocked(); }));
  EXPECT_TRUE(changes_.empty());
}

TEST_F(ScreenLockMonitorTest, WithoutServicesOrBusesNothingIsReportedAndThatIsSaidOnce) {
  test::LogCapture log;
  {
    auto monitor = makeMonitor();
    EXPECT_FALSE(monitor->isLocked());
  }
  // No bus at all.
  QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "none");
  ASSERT_FALSE(none.isConnected());
  {
    ScreenLockMonitor monitor(loop_, none, none);
    orvane::testing::spinFor(50ms);
    EXPECT_FALSE(monitor.isLocked());
  }
  QDBusConnection::disconnectFromBus("none");
  // One line per monitor: the first had a bus without services, the second no bus at all, and the
  // braces end each monitor before the count.
  EXPECT_EQ(log.count("screen lock is not reported"), 2);
  EXPECT_EQ(log.lines().size(), 2);
  EXPECT_TRUE(changes_.empty());
}

}  // namespace
}  // namespace orvane::platform::desktop

/*
 * Checks DesktopServices as a whole in two settings: with no X server and unreachable buses, and
 * on the test's Xvfb with a private D-Bus carrying a fake screen saver. The first expects no hot
 * keys, silent observers, a process list that still answers and each missing piece logged exactly
 * once. The second expects a hot key to register and the screen lock observation to follow the
 * ActiveChanged signal after the initial GetActive query. Bus connections are named so that each
 * test can disconnect them once the services built on them are gone.
 */
#include "Platform/Desktop/DesktopServices.h"

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "Platform/Desktop/X11/X11HotKeys.h"
#include "XvfbTest.h"
#include "support/desktop/FakeDBusObject.h"
#include "support/desktop/PrivateBus.h"

namespace orvane::platform::desktop {
namespace {

using namespace std::chrono_literals;
using DesktopServicesTest = test::XvfbTest;

TEST_F(DesktopServicesTest, WithNothingThereEveryServiceIsQuietAndSaysSoOnce) {
  test::LogCapture log;
  // A socket path that does not exist, so the connection fails and serves as an unusable system
  // and session bus; its name lets it be disconnected below.
  const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "none");
  {
    // The inner scope destroys the services before their bus connection is disconnected and before
    // the log is counted.
    DesktopServices services(loop_, {.displayName = ":999",  // no such server
                                     .systemBus = none,
                                     .sessionBus = none,
                                     .root = "/"});
    EXPECT_EQ(services.hotKeys(), nullptr);
    EXPECT_FALSE(services.lowPowerMode().isLowPowerModeEnabled());
    int events = 0;
    auto lock = services.screenLock().observeLockChanges([&](const ScreenLockChange&) { ++events; });
    auto power = services.lowPowerMode().observePowerStateChanges([&](const PowerStateChange&) { ++events; });
    auto apps = services.workspace().observeRunningApplications([](const RunningApplicationsChange&) {});
    // Gives any stray notification 100 ms of event loop to arrive.
    orvane::testing::spinFor(100ms);
    EXPECT_EQ(events, 0);
    // The process list alone still serves, and links are still checked.
    EXPECT_FALSE(services.workspace().runningApplications().empty());
    EXPECT_FALSE(services.workspace().openUrl("file:///etc/passwd"));
  }
  QDBusConnection::disconnectFromBus("none");
  // Counted after the services are destroyed, so a message repeated at any point of their life,
  // teardown included, would show here.
  for (const char* missing : {"X11: no display", "screen lock is not reported", "no system bus"})
    EXPECT_EQ(log.count(missing), 1) << missing;
}

TEST_F(DesktopServicesTest, OnADesktopTheServicesAreLive) {
  test::PrivateBus bus;
  // The private bus needs dbus-daemon; with no address the test is skipped rather than failed.
  if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not available";
  {
    // The fake screen saver lives on a connection of its own, apart from the services' connection.
    QDBusConnection fake = bus.connect("fake");
    test::FakeDBusObject screenSaver(fake, "/org/freedesktop/ScreenSaver");
    // Answers unlocked, so the signal's true below is the only lock change there is to hear.
    screenSaver.onCall("GetActive", [](const QDBusMessage&) { return QVariantList{false}; });
    ASSERT_TRUE(fake.registerService("org.freedesktop.ScreenSaver"));
    const QDBusConnection services_bus = bus.connect("services");

    DesktopServices services(loop_, {.displayName = displayName(), .systemBus = services_bus,
                                     .sessionBus = services_bus, .root = "/"});
    ASSERT_NE(services.hotKeys(), nullptr);
    EXPECT_TRUE(services.hotKeys()->registerHotKey({0x02, 0x1900}, [](KeyPhase) {}).active());  // ⌃⌥⌘D
    std::vector<bool> locks;
    auto lock = services.screenLock().observeLockChanges([&](const ScreenLockChange& c) { locks.push_back(c.locked); });
    // Subscribed, and asked for the state found at start (answered before the signal below).
    test::busRoundTrip(services_bus);
    ASSERT_TRUE(orvane::testing::spinUntil([&] { return screenSaver.calls("GetActive") > 0; }));
    screenSaver.emitSignal("org.freedesktop.ScreenSaver", "ActiveChanged", {true});
    // Exactly one event: the unlocked state found at start is reported to nobody, only the signal
    // is.
    ASSERT_TRUE(orvane::testing::spinUntil([&] { return locks.size() == 1; }));
    EXPECT_TRUE(locks.front());
  }
  // Disconnected only after the scope, once the fake object and the services are destroyed.
  QDBusConnection::disconnectFromBus("fake");
  QDBusConnection::disconnectFromBus("services");
}

}  // namespace
}  // namespace orvane::platform::desktop

// What the session bus says of the desktop for the tray icon: whether a StatusNotifierItem host
// is there (StatusNotifierWatch) and the colour scheme the desktop prefers (DesktopColorScheme),
// each followed as its service comes, changes and goes.
#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusVariant>

#include <memory>

#include "../DesktopTestSupport.h"
#include "BusServicesTest.h"
#include "Platform/Desktop/DBus/DesktopColorScheme.h"
#include "Platform/Desktop/DBus/StatusNotifierWatch.h"
#include "support/desktop/FakeDBusObject.h"

namespace orvane::platform::desktop {
namespace {

using orvane::testing::spinUntil;

class DesktopTrayFactsTest : public BusServicesTest {
 protected:
  void TearDown() override {
    service_.reset();
    BusServicesTest::TearDown();
  }

  std::unique_ptr<test::FakeDBusObject> service_;
  int changes_ = 0;
};

TEST_F(DesktopTrayFactsTest, AHostIsThereWhileTheWatcherSaysSo) {
  const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
  StatusNotifierWatch watch(*watcher_, [this] { ++changes_; });
  // No watcher: no host.
  ASSERT_TRUE(spinUntil([&] { return watch.hostRegistered().has_value(); }));
  EXPECT_EQ(watch.hostRegistered(), false);

  // A watcher without a host, then its host registers (the property announces nothing itself).
  service_ = std::make_unique<test::FakeDBusObject>(*fake_, QStringLiteral("/StatusNotifierWatcher"));
  service_->setProperty(watcher, QStringLiteral("IsStatusNotifierHostRegistered"), false, false);
  ASSERT_TRUE(fake_->registerService(watcher));
  ASSERT_TRUE(spinUntil([&] { return service_->calls("Get") > 0; }));
  test::busRoundTrip(*watcher_);
  service_->setProperty(watcher, QStringLiteral("IsStatusNotifierHostRegistered"), true, false);
  service_->emitSignal(watcher, QStringLiteral("StatusNotifierHostRegistered"), {});
  ASSERT_TRUE(spinUntil([&] { return watch.hostRegistered() == true; }));

  // The watcher goes with its panel.
  const int before = changes_;
  fake_->unregisterService(watcher);
  ASSERT_TRUE(spinUntil([&] { return watch.hostRegistered() == false; }));
  EXPECT_EQ(changes_, before + 1);
}

TEST_F(DesktopTrayFactsTest, TheDesktopsColourSchemeIsThePortalsWord) {
  const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
  const QString settings = QStringLiteral("org.freedesktop.portal.Settings");
  DesktopColorScheme scheme(*watcher_, [this] { ++changes_; });
  EXPECT_EQ(scheme.prefersDark(), std::nullopt);

  // The portal comes, preferring dark; its answer to Read is the value's variant in a variant.
  uint value = 1;
  service_ =
      std::make_unique<test::FakeDBusObject>(*fake_, QStringLiteral("/org/freedesktop/portal/desktop"));
  service_->onCall(QStringLiteral("Read"), [&value](const QDBusMessage&) {
    return QVariantList{QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(value))))};
  });
  ASSERT_TRUE(fake_->registerService(portal));
  ASSERT_TRUE(spinUntil([&] { return scheme.prefersDark() == true; }));

  // The user switches: light, then no preference (a plain variant in the signal).
  auto setting = [&](uint next) {
    value = next;
    service_->emitSignal(settings, QStringLiteral("SettingChanged"),
                         {QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                          QVariant::fromValue(QDBusVariant(next))});
  };
  setting(2);
  ASSERT_TRUE(spinUntil([&] { return scheme.prefersDark() == false; }));
  // Other settings change nothing.
  service_->emitSignal(settings, QStringLiteral("SettingChanged"),
                       {QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"),
                        QVariant::fromValue(QDBusVariant(1u))});
  setting(0);
  ASSERT_TRUE(spinUntil([&] { return !scheme.prefersDark().has_value(); }));

  // A portal that comes again is read again; one that goes says nothing.
  fake_->unregisterService(portal);
  value = 1;
  ASSERT_TRUE(fake_->registerService(portal));
  ASSERT_TRUE(spinUntil([&] { return scheme.prefersDark() == true; }));
  fake_->unregisterService(portal);
  ASSERT_TRUE(spinUntil([&] { return !scheme.prefersDark().has_value(); }));
}

}  // namespace
}  // namespace orvane::platform::desktop

// The tray icon with the whole program where a StatusNotifierItem host draws it (GNOME's
// AppIndicator, Plasma): a watcher and host of the test's own on the program's session bus,
// registered before the icon is made, and no XEmbed tray of a panel's own. The host receives the
// icon for the boost on and off, hears of each change (NewIcon), and its clicks act as the
// panels' would: Activate opens the menu, ContextMenu and SecondaryActivate toggle the boost.
// Where the desktop says whether it is dark or light (the settings portal), the icons follow it;
// where it says nothing, they stand out on a dark and a light panel alike.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMenu>
#include <QPainter>
#include <QStandardPaths>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "DesktopAppFixture.h"
#include "Orvane/Engine/OrvaneMain.h"
#include "ScreenshotHarness.h"
#include "TrayPixels.h"
#include "support/TemporaryFolder.h"
#include "support/desktop/FakeDBusObject.h"
#include "support/desktop/FakeStatusNotifierHost.h"
#include "support/desktop/PrivateBus.h"
#include "support/desktop/TrayPanel.h"
#include "support/desktop/XDesktopClient.h"

namespace orvane::testing {
namespace {

constexpr const char* kSeen = R"({"seenOnboarding": true, "seenV2Onboarding": true})";

// How many pixels of the icon, drawn on a panel of that grey, stand out from it.
int standingOut(const QImage& icon, int panelGrey) {
  const QColor panel(panelGrey, panelGrey, panelGrey);
  QImage shown(icon.size(), QImage::Format_RGB32);
  shown.fill(panel);
  {
    QPainter painter(&shown);
    painter.drawImage(0, 0, icon);
  }
  return inkAgainst(shown, panel);
}

// Pixels whose coverage differs by half or more.
int differing(const QImage& a, const QImage& b) {
  int count = 0;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
    for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
      if (std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) >= 128 ||
          std::abs(luminance(a.pixelColor(x, y)) - luminance(b.pixelColor(x, y))) >= 0.4)
        ++count;
    }
  }
  return count;
}

// The desktop's colour scheme as the settings portal says it: nullopt, no portal.
struct Desktop {
  const char* name;
  std::optional<uint> colorScheme;  // 1 dark, 2 light
};

// A host of the test's own on the program's session bus, before the program starts.
class StatusNotifierHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(sessionBus().address().isEmpty()) << "dbus-daemon is missing (scripts/setup installs it)";
    bus_ = std::make_unique<QDBusConnection>(sessionBus().connect(QStringLiteral("tray-host")));
    host_ = std::make_unique<test::FakeStatusNotifierHost>(*bus_);
    ASSERT_TRUE(host_->registered());
  }
  void TearDown() override {
    host_.reset();
    portal_.reset();
    if (bus_) bus_->unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    bus_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("tray-host"));
  }
  void startPortal(uint colorScheme) {
    portal_ =
        std::make_unique<test::FakeDBusObject>(*bus_, QStringLiteral("/org/freedesktop/portal/desktop"));
    portal_->onCall(QStringLiteral("Read"), [colorScheme](const QDBusMessage& message) {
      if (message.arguments().value(0) != QStringLiteral("org.freedesktop.appearance") ||
          message.arguments().value(1) != QStringLiteral("color-scheme"))
        return QVariantList();
      // A variant holding the value's variant, as the portal answers Read.
      return QVariantList{QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme))))};
    });
    ASSERT_TRUE(bus_->registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
  }
  // The host's icon, read again; null when it could not be read.
  QImage readIcon() {
    const int before = host_->iconReads();
    host_->readIcon();
    if (!spinUntil([&] { return host_->iconReads() > before; })) return {};
    return host_->icon();
  }

  std::unique_ptr<QDBusConnection> bus_;
  std::unique_ptr<test::FakeStatusNotifierHost> host_;
  std::unique_ptr<test::FakeDBusObject> portal_;
};

class TrayUnderStatusNotifierHost : public StatusNotifierHostTest,
                                    public ::testing::WithParamInterface<Desktop> {};

TEST_P(TrayUnderStatusNotifierHost, TheHostGetsTheIconsOfTheBoostAndItsClicksAct) {
  const Desktop& desktop = GetParam();
  if (desktop.colorScheme) {
    ASSERT_NO_FATAL_FAILURE(startPortal(*desktop.colorScheme));
  }
  const bool light = desktop.colorScheme == 2u;
  XDesktopClient user;
  DesktopAppFixture app(ORVANE_TEST_RESOURCES, kSeen);
  OrvaneMain& engine = *app.app->engine();
  ASSERT_TRUE(spinUntil([&] { return !host_->items().isEmpty(); }))
      << "the icon never registered with the host";
  EXPECT_FALSE(user.embeddedWindow("Orvane").has_value());

  // The launch-time enable: the boost on. In colour unless the desktop is light; there the
  // black template.
  ASSERT_TRUE(spinUntil([&] { return engine.orvaneState() == OrvaneState::on; }));
  QImage on;
  EXPECT_TRUE(spinUntil([&] {
    on = readIcon();
    return !on.isNull() &&
           (light ? colouredPixels(on) == 0 && standingOut(on, 230) >= on.width() * on.height() / 4
                  : colouredPixels(on) >= 10);
  })) << desktop.name
      << ": " << colouredPixels(on) << " coloured pixels";
  EXPECT_EQ(app.delegate().statusItem().isLightMenuBar(), light);
  // Where the desktop says nothing, it stands out on a panel of either tone.
  if (!desktop.colorScheme) {
    EXPECT_GE(standingOut(on, 52), 20);
    EXPECT_GE(standingOut(on, 230), 20);
  }
  on.save(QString::fromStdString(
      (ScreenshotHarness::folder() / ("tray-host-" + std::string(desktop.name) + "-on.png")).string()));

  // ContextMenu (a panel's right click): the boost off, and the host told of the new icon: a sun,
  // without colour, that stands out on a dark and a light panel.
  int icons = host_->newIcons();
  host_->click(QStringLiteral("ContextMenu"), 10, 10);
  ASSERT_TRUE(spinUntil([&] { return !engine.wantsOrvaneEnabled(); })) << "ContextMenu did not toggle";
  ASSERT_TRUE(spinUntil([&] { return engine.orvaneState() != OrvaneState::on; }));
  EXPECT_TRUE(spinUntil([&] { return host_->newIcons() > icons; })) << "no NewIcon for the boost off";
  QImage off;
  EXPECT_TRUE(spinUntil([&] {
    off = readIcon();
    return !off.isNull() && colouredPixels(off) == 0 && differing(on, off) >= off.width() * off.height() / 6;
  })) << desktop.name
      << ": " << colouredPixels(off) << " coloured, " << differing(on, off) << " unlike";
  EXPECT_GE(standingOut(off, 52), 20) << desktop.name;
  EXPECT_GE(standingOut(off, 230), 20) << desktop.name;
  off.save(QString::fromStdString(
      (ScreenshotHarness::folder() / ("tray-host-" + std::string(desktop.name) + "-off.png")).string()));

  // SecondaryActivate (a middle click): on again, and the host told.
  icons = host_->newIcons();
  host_->click(QStringLiteral("SecondaryActivate"), 10, 10);
  ASSERT_TRUE(spinUntil([&] { return engine.wantsOrvaneEnabled(); })) << "SecondaryActivate did not toggle";
  ASSERT_TRUE(spinUntil([&] { return engine.orvaneState() == OrvaneState::on; }));
  EXPECT_TRUE(spinUntil([&] { return host_->newIcons() > icons; })) << "no NewIcon for the boost on";
  EXPECT_TRUE(spinUntil([&] { return differing(on, readIcon()) == 0; }));

  // Activate (a left click): Orvane's menu. It runs an event loop of its own until it closes:
  // looked at and closed from there.
  QStringList titles;
  QTimer lookAtTheMenu;
  QObject::connect(&lookAtTheMenu, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr || !menu->isVisible()) return;
    for (const QAction* action : menu->actions()) titles << action->text().section(QLatin1Char('\t'), 0, 0);
    menu->close();
  });
  lookAtTheMenu.start(5);
  host_->click(QStringLiteral("Activate"), 10, 10);
  ASSERT_TRUE(spinUntil([&] { return !titles.isEmpty(); })) << "Activate opened no menu";
  EXPECT_TRUE(titles.contains("Disable Orvane")) << titles.join(", ").toStdString();
  EXPECT_TRUE(engine.wantsOrvaneEnabled());
}

INSTANTIATE_TEST_SUITE_P(, TrayUnderStatusNotifierHost,
                         ::testing::Values(Desktop{"unknown", std::nullopt}, Desktop{"dark", 1u},
                                           Desktop{"light", 2u}),
                         [](const ::testing::TestParamInfo<Desktop>& desktop) {
                           return std::string(desktop.param.name);
                         });

// A tray that only passes its icons on to a StatusNotifierItem host (Plasma's proxy) is no
// panel's own: the icon goes to the host, and nothing docks in the proxy.
using TrayBesideAProxy = StatusNotifierHostTest;

TEST_F(TrayBesideAProxy, ATrayThatPassesItsIconsOnToTheHostIsLeftToTheHost) {
  // A tray whose process has the proxy's name.
  const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
  ASSERT_FALSE(trayer.isEmpty()) << "trayer is missing (scripts/setup installs it)";
  TemporaryFolder folder;
  const auto proxy = folder.path() / "xembedsniproxy";
  std::filesystem::create_symlink(trayer.toStdString(), proxy);
  TrayPanel tray(TrayPanel::Kind::trayer, true, nullptr, proxy.string());
  ASSERT_TRUE(tray.ready()) << tray.problem();
  XDesktopClient user;
  DesktopAppFixture app(ORVANE_TEST_RESOURCES, kSeen);
  ASSERT_TRUE(spinUntil([&] { return !host_->items().isEmpty(); }))
      << "the icon never registered with the host";
  // The program had every chance to dock: it asks for the tray and answers the host in one go.
  EXPECT_TRUE(spinUntil([&] { return !readIcon().isNull(); }));
  EXPECT_FALSE(user.embeddedWindow("Orvane").has_value());
}

}  // namespace
}  // namespace orvane::testing

// The tray icon with the whole program, on the panels people have: an XEmbed tray alone
// (trayer) and Xfce's panel, whose tray is an XEmbed tray and a StatusNotifierItem host in one,
// each in dark and light mode. The icon docks in the panel's own tray, takes its tone, shows the
// boost (in colour on a dark panel; on a light one the black template, unlike the suns of the
// boost off), a right click toggles the boost and a left click opens the menu beside the icon.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>

#include <cmath>
#include <optional>
#include <string>

#include "DesktopAppFixture.h"
#include "Orvane/Engine/OrvaneMain.h"
#include "ScreenshotHarness.h"
#include "TrayPixels.h"
#include "support/desktop/PrivateBus.h"
#include "support/desktop/TrayPanel.h"
#include "support/desktop/XDesktopClient.h"

namespace orvane::testing {
namespace {

constexpr const char* kSeen = R"({"seenOnboarding": true, "seenV2Onboarding": true})";

// The pixels whose lightness differs by a quarter of the range or more.
int differing(const QImage& a, const QImage& b) {
  int count = 0;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
    for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
      if (std::abs(luminance(a.pixelColor(x, y)) - luminance(b.pixelColor(x, y))) >= 0.25) ++count;
    }
  }
  return count;
}

QImage pictureOf(const XDesktopClient::Place& icon) {
  return QGuiApplication::primaryScreen()->grabWindow(0, icon.x, icon.y, icon.width, icon.height).toImage();
}

void save(const QImage& picture, const std::string& name) {
  std::filesystem::create_directories(ScreenshotHarness::folder());
  picture.scaled(picture.size() * 4)
      .save(QString::fromStdString((ScreenshotHarness::folder() / name).string()));
}

struct Panel {
  TrayPanel::Kind kind;
  bool dark;
};

class TrayOnPanels : public ::testing::TestWithParam<Panel> {};

TEST_P(TrayOnPanels, TheIconTakesThePanelsToneShowsTheBoostAndTakesBothClicks) {
  TrayPanel panel(GetParam().kind, GetParam().dark, &sessionBus());
  ASSERT_TRUE(panel.ready()) << panel.problem();
  const std::string name = "tray-" + panel.name();
  XDesktopClient user;
  ASSERT_TRUE(user.isOpen());
  DesktopAppFixture app(ORVANE_TEST_RESOURCES, kSeen);
  OrvaneMain& engine = *app.app->engine();

  // Docked in the panel's own tray (Xfce's host is registered on the program's bus all the same).
  // Looked up anew each time: the panel lays its tray out again once the icon is in.
  std::optional<XDesktopClient::Place> icon;
  auto docked = [&] {
    icon = user.embeddedWindow("Orvane");
    return icon.has_value();
  };
  ASSERT_TRUE(spinUntil(docked)) << "the icon never docked in " << panel.name();
  const int area = icon->width * icon->height;
  auto picture = [&] { return docked() ? pictureOf(*icon) : QImage(); };
  auto click = [&](unsigned int button) {
    ASSERT_TRUE(docked());
    user.click(icon->x + icon->width / 2, icon->y + icon->height / 2, button);
  };

  // The launch-time enable: the boost on, in colour on a dark panel; on a light one the black
  // template, without colour.
  ASSERT_TRUE(spinUntil([&] { return engine.orvaneState() == OrvaneState::on; }));
  QImage on;
  EXPECT_TRUE(spinUntil([&] {
    on = picture();
    return panel.dark() ? colouredPixels(on) >= 10
                        : colouredPixels(on) == 0 && inkAgainst(on, panel.background()) >= area / 4;
  })) << "dark "
      << panel.dark() << ": " << colouredPixels(on) << " coloured pixels, "
      << inkAgainst(on, panel.background()) << " standing out";
  EXPECT_EQ(app.delegate().statusItem().isLightMenuBar(), !panel.dark());
  save(on, name + "-on.png");

  // A right click: the boost off, and a sun in the panel's contrasting tone.
  click(3);
  ASSERT_TRUE(spinUntil([&] { return !engine.wantsOrvaneEnabled(); })) << "a right click did not toggle";
  QImage off;
  EXPECT_TRUE(spinUntil([&] {
    off = picture();
    return colouredPixels(off) == 0 && inkAgainst(off, panel.background()) >= 20 &&
           differing(on, off) >= area / 6;
  })) << inkAgainst(off, panel.background())
      << " standing out, " << differing(on, off) << " unlike the boost on";
  save(off, name + "-off.png");
  // The panel is the one asked for: its colour is what the icon leaves showing.
  int panelPixels = 0;
  for (int py = 0; py < off.height(); ++py) {
    for (int px = 0; px < off.width(); ++px) {
      const QColor pixel = off.pixelColor(px, py);
      const QColor expected = panel.background();
      if (std::abs(pixel.red() - expected.red()) <= 12 && std::abs(pixel.green() - expected.green()) <= 12 &&
          std::abs(pixel.blue() - expected.blue()) <= 12)
        ++panelPixels;
    }
  }
  EXPECT_GE(panelPixels, area / 3) << "the panel is not " << panel.name();

  // A left click: Orvane's menu, beside the icon and not over it. It runs an event loop of its
  // own until it closes: looked at and closed from there.
  QStringList titles;
  QRect menuPlace;
  QTimer lookAtTheMenu;
  QObject::connect(&lookAtTheMenu, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr || !menu->isVisible()) return;
    // Titles without the keys shown after them.
    for (const QAction* action : menu->actions()) titles << action->text().section(QLatin1Char('\t'), 0, 0);
    menuPlace = menu->geometry();
    menu->close();
  });
  lookAtTheMenu.start(5);
  click(1);
  ASSERT_TRUE(spinUntil([&] { return !titles.isEmpty(); })) << "a left click opened no menu";
  lookAtTheMenu.stop();
  EXPECT_TRUE(titles.contains("Enable Orvane")) << titles.join(", ").toStdString();
  EXPECT_TRUE(titles.contains("Quit Orvane")) << titles.join(", ").toStdString();
  EXPECT_FALSE(menuPlace.intersects(QRect(icon->x, icon->y, icon->width, icon->height)));
  EXPECT_FALSE(engine.wantsOrvaneEnabled());
  // Closed, and the pointer let go (a click at once would otherwise go to the menu's grab).
  ASSERT_TRUE(spinUntil([&] { return QApplication::activePopupWidget() == nullptr && user.pointerFree(); }));

  // A right click again: on.
  click(3);
  EXPECT_TRUE(spinUntil([&] { return engine.wantsOrvaneEnabled(); }))
      << "a second right click did not toggle";
}

INSTANTIATE_TEST_SUITE_P(, TrayOnPanels,
                         ::testing::Values(Panel{TrayPanel::Kind::trayer, true},
                                           Panel{TrayPanel::Kind::trayer, false},
                                           Panel{TrayPanel::Kind::xfce, true},
                                           Panel{TrayPanel::Kind::xfce, false}),
                         [](const ::testing::TestParamInfo<Panel>& panel) {
                           return std::string(panel.param.kind == TrayPanel::Kind::xfce ? "Xfce" : "Trayer") +
                                  (panel.param.dark ? "Dark" : "Light");
                         });

// The boost's icon on a light bar is a template too, drawn black as the suns are: at the sizes
// trays draw icons it must still read as another icon than each of the three suns.
TEST(TrayIconArtwork, TheLightBarsIconForTheBoostIsUnlikeEverySun) {
  const QString images = QString::fromUtf8(ORVANE_TEST_RESOURCES) + "/images/";
  auto shape = [&](const char* name, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer(images + name + ".svg").render(&painter, QRectF(0, 0, size, size));
    return image;
  };
  const char* suns[] = {"orvane-sun.min-50", "orvane-sun.min-70", "orvane-sun.min-90"};
  for (const int size : {16, 22}) {
    const QImage boost = shape("orvane-icon-colored-black", size);
    // Side by side on a light bar: the boost's icon, then each sun.
    QImage row(size * 4 + 3 * 4, size, QImage::Format_RGB32);
    row.fill(QColor(246, 245, 244));
    QPainter painter(&row);
    painter.drawImage(0, 0, boost);
    int at = size + 4;
    for (const char* sun : suns) {
      const QImage other = shape(sun, size);
      painter.drawImage(at, 0, other);
      at += size + 4;
      int unlike = 0;
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          if (std::abs(qAlpha(boost.pixel(x, y)) - qAlpha(other.pixel(x, y))) >= 128) ++unlike;
        }
      }
      EXPECT_GE(unlike, size * size / 4) << sun << " at " << size << " pixels";
    }
    painter.end();
    save(row, "tray-icons-light-bar-" + std::to_string(size) + ".png");
  }
}

}  // namespace
}  // namespace orvane::testing

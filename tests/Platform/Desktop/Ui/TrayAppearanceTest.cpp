#include "Platform/Desktop/Ui/TrayAppearance.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "../DesktopTestSupport.h"
#include "../XvfbTest.h"
#include "Platform/Desktop/QtMainLoop.h"
#include "Platform/Desktop/Ui/DesktopStatusBar.h"
#include "Platform/Desktop/X11/PanelDamageWatch.h"
#include "Platform/Desktop/X11/SystemTrayWatch.h"
#include "Platform/Desktop/X11/XEventPump.h"
#include "support/desktop/TrayPanel.h"
#include "support/desktop/XDesktopClient.h"

namespace orvane::platform::desktop {
namespace {

using namespace std::chrono_literals;
using orvane::testing::spinUntil;

double luminance(const QColor& c) {
  return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}

QPalette paletteOf(const QColor& window, const QColor& text) {
  QPalette palette;
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  return palette;
}

TEST(TrayAppearance, TheTraysColoursComeFirstThenThePanelThenThePalette) {
  using Source = TrayAppearance::Source;
  const QPalette lightTheme = paletteOf(QColor("#efefef"), QColor("#101010"));
  const QPalette darkTheme = paletteOf(QColor("#303030"), QColor("#f0f0f0"));
  struct Case {
    const char* what;
    std::optional<QColor> trayForeground;
    std::optional<QColor> panel;
    QPalette palette;
    bool dark;
    QColor templateColor;
    Source source;
  };
  const Case cases[] = {
      {"a light foreground: a dark bar, whatever the theme", QColor("#eeeeec"), QColor(53, 53, 53),
       lightTheme, true, QColor("#eeeeec"), Source::trayColors},
      {"a light foreground on a light panel is out of date: the panel decides", QColor("#eeeeec"),
       QColor(246, 245, 244), darkTheme, false, QColor(Qt::black), Source::panelBackground},
      {"a dark foreground: a light bar", QColor("#2e3436"), std::nullopt, darkTheme, false, QColor("#2e3436"),
       Source::trayColors},
      {"no colours, a dark panel under a light theme", std::nullopt, QColor(31, 31, 31), lightTheme, true,
       QColor(Qt::white), Source::panelBackground},
      {"no colours, a light panel under a dark theme", std::nullopt, QColor(223, 223, 223), darkTheme, false,
       QColor(Qt::black), Source::panelBackground},
      {"nothing from the tray: the theme", std::nullopt, std::nullopt, darkTheme, true, QColor("#f0f0f0"),
       Source::palette},
      {"nothing from the tray: a light theme", std::nullopt, std::nullopt, lightTheme, false,
       QColor("#101010"), Source::palette},
  };
  for (const Case& c : cases) {
    const TrayAppearance appearance = TrayAppearance::decide(c.trayForeground, c.panel, c.palette);
    EXPECT_EQ(appearance.barIsDark, c.dark) << c.what;
    EXPECT_EQ(appearance.templateColor, c.templateColor) << c.what;
    EXPECT_EQ(appearance.source, c.source) << c.what;
  }
}

// Where a StatusNotifierItem host draws the icon, the desktop's colour scheme is the bar's tone,
// and the templates have an outline in the other colour; where the desktop says nothing, the bar
// counts as dark and the templates are light with a dark outline.
TEST(TrayAppearance, UnderAHostTheDesktopsSchemeDecidesAndTheTemplatesAreOutlined) {
  struct Case {
    std::optional<bool> prefersDark;
    bool dark;
    double templateLightness;
    double outlineLightness;
  };
  for (const Case& c :
       {Case{true, true, 1.0, 0.0}, Case{false, false, 0.0, 1.0}, Case{std::nullopt, true, 1.0, 0.0}}) {
    const TrayAppearance appearance = TrayAppearance::forStatusNotifierHost(c.prefersDark);
    EXPECT_EQ(appearance.barIsDark, c.dark);
    ASSERT_TRUE(appearance.outlineColor.isValid());
    EXPECT_NEAR(luminance(appearance.templateColor), c.templateLightness, 0.1);
    EXPECT_NEAR(luminance(appearance.outlineColor), c.outlineLightness, 0.15);
    EXPECT_EQ(appearance.source,
              c.prefersDark ? TrayAppearance::Source::desktopScheme : TrayAppearance::Source::unknown);
  }
  // Nothing is outlined where the panel can be looked at.
  EXPECT_FALSE(TrayAppearance::decide(std::nullopt, QColor(31, 31, 31), QPalette()).outlineColor.isValid());
}

TEST(TrayAppearance, ThePanelIsWhatTheIconLeavesShowing) {
  // The screen around a 24-pixel icon: the panel's colour, with the icon's disc drawn over it.
  QImage screen(40, 30, QImage::Format_RGB32);
  screen.fill(QColor(31, 31, 31));
  QImage drawn(24, 24, QImage::Format_ARGB32_Premultiplied);
  drawn.fill(Qt::transparent);
  {
    QPainter painter(&drawn);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(4, 4, 16, 16));
  }
  {
    QPainter painter(&screen);
    painter.drawImage(QPoint(10, 3), drawn);
  }
  EXPECT_EQ(TrayAppearance::panelBackground(screen, QRect(10, 3, 24, 24), drawn), QColor(31, 31, 31));
  // An icon that covers all of its place leaves nothing to look at.
  QImage full(24, 24, QImage::Format_ARGB32_Premultiplied);
  full.fill(Qt::white);
  EXPECT_EQ(TrayAppearance::panelBackground(screen, QRect(10, 3, 24, 24), full), std::nullopt);
}

using SystemTrayWatchTest = test::XvfbTest;

TEST_F(SystemTrayWatchTest, FollowsTheTrayItsColoursAndANewTray) {
  int changes = 0;
  SystemTrayWatch watch(connection_, [&] { ++changes; });
  EXPECT_EQ(watch.owner(), 0u);
  EXPECT_EQ(watch.foreground(), std::nullopt);

  // A tray that asks for white symbolic icons (foreground, error, warning, success).
  const std::vector<unsigned long> light{0xffff, 0xffff, 0xffff, 0xcccc, 0, 0, 0xf000, 0x7000, 0, 0x4e00, 0x9a00, 0x600};
  const unsigned long tray = startSystemTray(light);
  ASSERT_TRUE(spinUntil([&] { return watch.owner() == tray; }));
  EXPECT_EQ(watch.foreground(), QColor(255, 255, 255));
  // Its process, told by the X server: this one here, which is no proxy for another host.
  std::string self;
  std::getline(std::ifstream("/proc/self/comm"), self);
  EXPECT_EQ(watch.ownerProcess(), self);
  EXPECT_FALSE(watch.isStatusNotifierProxy());
  EXPECT_TRUE(SystemTrayWatch::isStatusNotifierProxy("xembedsniproxy"));

  // Its colours change (a theme switched): heard, no polling.
  int before = changes;
  setSystemTrayColors(tray, {0x2e00, 0x3400, 0x3600});
  ASSERT_TRUE(spinUntil([&] { return changes > before; }));
  EXPECT_EQ(watch.foreground(), QColor(0x2e, 0x34, 0x36));
  before = changes;
  setSystemTrayColors(tray, {});
  ASSERT_TRUE(spinUntil([&] { return changes > before; }));
  EXPECT_EQ(watch.foreground(), std::nullopt);

  // The tray ends; another one starts.
  destroyWindow(tray);
  ASSERT_TRUE(spinUntil([&] { return watch.owner() == 0; }));
  const unsigned long next = startSystemTray(light);
  ASSERT_TRUE(spinUntil([&] { return watch.owner() == next; }));
  EXPECT_EQ(watch.foreground(), QColor(255, 255, 255));
}

// A panel that paints itself late, or anew, is heard from, not looked at again and again.
TEST_F(SystemTrayWatchTest, APanelDrawnAnewIsHeardFrom) {
  int damaged = 0;
  PanelDamageWatch watch(connection_, [&] { ++damaged; });
  const auto [panel, icon] = panelWithChild();
  watch.follow(icon);
  ASSERT_EQ(watch.panel(), panel);
  drawIn(panel);
  ASSERT_TRUE(spinUntil([&] { return damaged > 0; }));
  const int before = damaged;
  drawIn(panel);  // heard again once the first was heard
  ASSERT_TRUE(spinUntil([&] { return damaged > before; }));
  watch.follow(0);
  EXPECT_EQ(watch.panel(), 0u);
}

// The panel's pixels and the icon's pixels differ in lightness by at least half the range.
bool iconContrastsWithPanel(const orvane::testing::XDesktopClient::Place& icon, const QColor& panel) {
  const QImage shown =
      QGuiApplication::primaryScreen()->grabWindow(0, icon.x, icon.y, icon.width, icon.height).toImage();
  double inkSum = 0;
  int ink = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      const QColor pixel = shown.pixelColor(x, y);
      if (std::abs(luminance(pixel) - luminance(panel)) < 0.1) continue;
      inkSum += luminance(pixel);
      ++ink;
    }
  }
  // The sun's disc alone covers some 30 pixels.
  return ink >= 20 && std::abs(inkSum / ink - luminance(panel)) >= 0.5;
}

// Under a tray that says nothing of its colours (trayer), the icon docks in it as a window of its
// own and takes the panel's tone: light on a dark panel, dark on a light one, whatever the
// application's palette; the item is told when the tone turns out other than it first said. A
// left click on the icon is a left click; a right and a middle click are right clicks.
TEST(DesktopStatusBarOnTrayer, TheDockedIconTakesThePanelsToneAndItsClicks) {
  const bool paletteDark = luminance(QGuiApplication::palette().color(QPalette::Window)) < 0.5;
  for (const bool dark : {true, false}) {
    orvane::testing::TrayPanel panel(orvane::testing::TrayPanel::Kind::trayer, dark);
    SCOPED_TRACE(panel.name());
    ASSERT_TRUE(panel.ready()) << panel.problem();
    orvane::testing::XDesktopClient user;
    ASSERT_TRUE(user.isOpen());

    QtMainLoop loop;
    DesktopStatusBar bar(loop, std::string(ORVANE_TEST_RESOURCES) + "/images", XEventPump::open());
    auto item = bar.makeSquareStatusItem();
    int toneChanges = 0;
    item->setBarAppearanceHandler([&] { ++toneChanges; });
    std::vector<StatusItemClick> clicks;
    item->setClickHandler([&](StatusItemClick click) { clicks.push_back(click); });
    ASSERT_TRUE(item->setImage("orvane-sun.min-50", {22, 22}));
    item->setImageIsTemplate(true);

    // Looked up anew each time: the tray lays itself out again once the icon is in.
    std::optional<orvane::testing::XDesktopClient::Place> icon;
    EXPECT_TRUE(spinUntil([&] {
      icon = user.embeddedWindow("Orvane");
      return icon && iconContrastsWithPanel(*icon, panel.background());
    }));
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(item->barIsDark(), dark);
    if (paletteDark != dark) {
      EXPECT_TRUE(spinUntil([&] { return toneChanges > 0; }));
    }

    for (const unsigned int button : {1u, 3u, 2u}) {
      const std::size_t before = clicks.size();
      icon = user.embeddedWindow("Orvane");
      ASSERT_TRUE(icon.has_value());
      user.click(icon->x + icon->width / 2, icon->y + icon->height / 2, button);
      ASSERT_TRUE(spinUntil([&] { return clicks.size() > before; })) << "button " << button;
    }
    using Button = StatusItemClick::Button;
    EXPECT_EQ(clicks[0], (StatusItemClick{Button::left, 0}));
    EXPECT_EQ(clicks[1], (StatusItemClick{Button::right, 0}));
    EXPECT_EQ(clicks[2], (StatusItemClick{Button::right, 0}));
  }
}

}  // namespace
}  // namespace orvane::platform::desktop

#include "Platform/Desktop/Ui/DesktopStatusBar.h"

#include <gtest/gtest.h>

namespace orvane::platform::desktop {
namespace {

// The menu opens beside the tray icon, never over it: a second click on the icon must reach the
// icon (which closes the menu), not the menu's first item (which switches the boost).
TEST(DesktopStatusBarTest, TheMenuOpensBesideTheIconNotOverIt) {
  const QRect screen(0, 0, 1920, 1080);
  const QSize menu(400, 190);
  const QPoint pointer(1908, 12);
  struct Case {
    const char* panel;
    QRect icon;
    QPoint expected;
  };
  const Case cases[] = {
      {"top panel: below the icon", QRect(1896, 0, 24, 24), QPoint(1896, 24)},
      {"bottom panel: above the icon", QRect(1896, 1056, 24, 24), QPoint(1896, 1056 - 190)},
      {"left panel, upper half: below", QRect(0, 300, 24, 24), QPoint(0, 324)},
  };
  for (const Case& c : cases) {
    const QPoint at = DesktopStatusBar::menuPosition(c.icon, screen, menu, pointer);
    EXPECT_EQ(at, c.expected) << c.panel;
    EXPECT_FALSE(QRect(at, menu).intersects(c.icon)) << c.panel;
  }
  // A tray that does not tell where the icon is: at the pointer, as before.
  EXPECT_EQ(DesktopStatusBar::menuPosition(QRect(), screen, menu, pointer), pointer);
  EXPECT_EQ(DesktopStatusBar::menuPosition(QRect(1896, 0, 24, 24), QRect(), menu, pointer), pointer);
  // Nor does an icon the tray has not docked yet (the menu opened as the program starts).
  EXPECT_EQ(DesktopStatusBar::menuPosition(QRect(0, 0, 22, 22), screen, menu, pointer), pointer);
}

// The tray's activations as the application's clicks: the button, and the modifier keys in the
// menus' terms (Super is command there).
TEST(DesktopStatusBarTest, ActivationsAreClicksWithTheirButtonAndModifiers) {
  using Button = StatusItemClick::Button;
  struct Case {
    QSystemTrayIcon::ActivationReason reason;
    Qt::KeyboardModifiers modifiers;
    std::optional<StatusItemClick> click;
  };
  const Case cases[] = {
      {QSystemTrayIcon::Trigger, Qt::NoModifier, StatusItemClick{Button::left, 0}},
      {QSystemTrayIcon::Context, Qt::NoModifier, StatusItemClick{Button::right, 0}},
      // Trays that keep the right button for a menu of their own.
      {QSystemTrayIcon::MiddleClick, Qt::NoModifier, StatusItemClick{Button::right, 0}},
      {QSystemTrayIcon::Trigger, Qt::ShiftModifier | Qt::AltModifier,
       StatusItemClick{Button::left, kModifierShift | kModifierOption}},
      {QSystemTrayIcon::Context, Qt::ControlModifier | Qt::MetaModifier,
       StatusItemClick{Button::right, kModifierControl | kModifierCommand}},
      {QSystemTrayIcon::DoubleClick, Qt::NoModifier, std::nullopt},
      {QSystemTrayIcon::Unknown, Qt::ShiftModifier, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DesktopStatusBar::clickFor(c.reason, c.modifiers), c.click) << c.reason << " " << c.modifiers.toInt();
  }
}

}  // namespace
}  // namespace orvane::platform::desktop

#include "Platform/Desktop/Ui/DesktopStatusBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "../DesktopTestSupport.h"
#include "Orvane/Shell/ShortcutRegistrar.h"
#include "Platform/Desktop/DesktopInput.h"
#include "Platform/Desktop/QtMainLoop.h"
#include "Platform/Desktop/X11/X11HotKeys.h"
#include "Platform/Desktop/X11/XEventPump.h"
#include "Platform/Sim/InMemoryPreferences.h"
#include "support/desktop/XDesktopClient.h"

#include <X11/keysym.h>

namespace orvane::platform::desktop {
namespace {

void closeMenus() {
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

// Opens the item's menu and, once it shows, runs `whileOpen` inside it; then closes whatever is
// still open. Returns when the menu has closed.
void withMenuOpen(StatusItem& item, Menu& menu, const std::function<void()>& whileOpen) {
  QTimer ask;
  ask.setSingleShot(true);
  QObject::connect(&ask, &QTimer::timeout, [&] {
    if (QApplication::activePopupWidget() == nullptr) {
      ask.start(5);
      return;
    }
    whileOpen();
    closeMenus();
  });
  ask.start(5);
  item.openMenu(menu);
}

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
  // A click on the icon docked in an XEmbed tray: the middle button as the right one.
  using Docked = XEmbedTrayIcon::Click;
  struct DockedCase {
    Docked click;
    StatusItemClick expected;
  };
  const DockedCase docked[] = {
      {Docked{Docked::Button::left, {}, {}}, StatusItemClick{Button::left, 0}},
      {Docked{Docked::Button::right, {}, {}}, StatusItemClick{Button::right, 0}},
      {Docked{Docked::Button::middle, {}, {}}, StatusItemClick{Button::right, 0}},
      {Docked{Docked::Button::left, LogicalModifiers{.command = true, .shift = true}, {}},
       StatusItemClick{Button::left, kModifierCommand | kModifierShift}},
      {Docked{Docked::Button::right, LogicalModifiers{.option = true, .control = true}, {}},
       StatusItemClick{Button::right, kModifierOption | kModifierControl}},
  };
  for (const DockedCase& c : docked) EXPECT_EQ(DesktopStatusBar::clickFor(c.click), c.expected);
}

// Requests to open the menu while it is open (a launcher's "Open Orvane Preferences", twice)
// return at once: no QMenu runs its exec inside the open one's.
TEST(DesktopStatusBarTest, OpeningWhileTheMenuIsOpenReturnsAtOnce) {
  QtMainLoop loop;
  DesktopStatusBar bar(loop, {});
  const StatusItemRef item = bar.makeSquareStatusItem();
  Menu outer;
  outer.setItems({MenuItem{.title = "Outer", .action = [] {}}});
  Menu inner;
  inner.setItems({MenuItem{.title = "Inner", .action = [] {}}});

  auto shownMenus = [] {
    const auto widgets = QApplication::topLevelWidgets();
    return std::count_if(widgets.begin(), widgets.end(),
                         [](QWidget* w) { return qobject_cast<QMenu*>(w) != nullptr && w->isVisible(); });
  };
  long mostShown = 0;
  int returned = 0;
  bool asked = false;
  QElapsedTimer elapsed;
  elapsed.start();
  // Stacked menus are closed, so that a failure ends; so is everything once a hang is plain.
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&] {
    mostShown = std::max(mostShown, static_cast<long>(shownMenus()));
    if (mostShown > 1 || elapsed.elapsed() > 60000) closeMenus();
  });
  guard.start(5);
  // Once the menu shows: the two requests, then the menu closes.
  QTimer ask;
  ask.setSingleShot(true);
  QObject::connect(&ask, &QTimer::timeout, [&] {
    if (shownMenus() == 0) {
      ask.start(5);
      return;
    }
    asked = true;
    for (int i = 0; i < 2; ++i) {
      item->openMenu(inner);
      ++returned;
      mostShown = std::max(mostShown, static_cast<long>(shownMenus()));
    }
    closeMenus();
  });
  ask.start(5);
  item->openMenu(outer);
  EXPECT_TRUE(asked);
  EXPECT_EQ(returned, 2);
  EXPECT_EQ(mostShown, 1);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// The keys the menu shows work while it is open, when the menu holds the keyboard (no passive
// grab activates then, and Qt matches no shortcut of a popup's actions): "Ctrl+," and "Ctrl+Q"
// choose their items and close the menu; the global shortcuts' chords run their hot keys'
// key-up handlers, not the items, and the menu stays open, as for any request while it is.
TEST(DesktopStatusBarTest, TheKeysTheMenuShowsWorkWhileItIsOpen) {
  QtMainLoop loop;
  const auto x11 = XEventPump::open();
  ASSERT_TRUE(x11);
  X11HotKeys hotKeys(x11, loop);
  DesktopInput input(loop, &hotKeys);
  sim::InMemoryPreferences store;
  ShortcutRegistrar registrar(input, store, ShortcutRegistrar::applicationShortcuts());
  ASSERT_TRUE(registrar.isRegistered("toggleOrvane"));
  ASSERT_TRUE(registrar.isRegistered("toggleEclipse"));
  std::map<std::string, int> ran;
  registrar.onKeyUp("toggleOrvane", [&] { ++ran["toggleOrvane's key-up"]; });
  registrar.onKeyUp("toggleEclipse", [&] { ++ran["toggleEclipse's key-up"]; });
  constexpr std::uint32_t kChord = kModifierControl | kModifierOption | kModifierCommand;
  auto counts = [&](const char* name) { return [&ran, name] { ++ran[name]; }; };
  Menu menu;
  menu.setItems({
      MenuItem{.title = "Disable Orvane",
               .action = counts("Disable Orvane"),
               .keyEquivalent = KeyEquivalent{"v", kChord},
               .boundShortcut = "toggleOrvane"},
      MenuItem{.title = "Enable Eclipse",
               .action = counts("Enable Eclipse"),
               .keyEquivalent = KeyEquivalent{"d", kChord},
               .boundShortcut = "toggleEclipse"},
      MenuItem{
          .title = "Preferences...", .action = counts("Preferences..."), .keyEquivalent = KeyEquivalent{","}},
      MenuItem::makeSeparator(),
      MenuItem{.title = "Quit Orvane", .action = counts("Quit Orvane"), .keyEquivalent = KeyEquivalent{"q"}},
  });
  DesktopStatusBar bar(loop, {}, x11);
  const StatusItemRef item = bar.makeSquareStatusItem();
  orvane::testing::XDesktopClient user;
  ASSERT_TRUE(user.isOpen());

  struct Case {
    const char* name;
    std::vector<unsigned long> keys;
    const char* runs;
    bool closesTheMenu;
  };
  const Case cases[] = {
      {"Ctrl+,", {XK_Control_L, XK_comma}, "Preferences...", true},
      {"Ctrl+Q", {XK_Control_L, XK_q}, "Quit Orvane", true},
      {"⌃⌥⌘V", {XK_Control_L, XK_Alt_L, XK_Super_L, XK_v}, "toggleOrvane's key-up", false},
      {"⌃⌥⌘D", {XK_Super_L, XK_Control_L, XK_Alt_L, XK_d}, "toggleEclipse's key-up", false},
  };
  auto menuShows = [] { return QApplication::activePopupWidget() != nullptr; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ran.clear();
    bool openAfterTheKeys = false;
    withMenuOpen(*item, menu, [&] {
      user.type(c.keys);
      if (c.closesTheMenu) {
        EXPECT_TRUE(orvane::testing::spinUntil([&] { return !menuShows(); }));
        return;
      }
      EXPECT_TRUE(orvane::testing::spinUntil([&] { return ran[c.runs] == 1; }));
      openAfterTheKeys = menuShows();
      user.type({XK_Escape});
      EXPECT_TRUE(orvane::testing::spinUntil([&] { return !menuShows(); }));
    });
    orvane::testing::spinFor(std::chrono::milliseconds(100));
    EXPECT_EQ(ran[c.runs], 1);
    int total = 0;
    for (const auto& [name, times] : ran) total += times;
    EXPECT_EQ(total, 1) << "only what the keys name runs, once";
    EXPECT_EQ(openAfterTheKeys, !c.closesTheMenu);
  }
}

}  // namespace
}  // namespace orvane::platform::desktop

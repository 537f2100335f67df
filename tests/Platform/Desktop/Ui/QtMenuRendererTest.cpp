/*
 * Tests QtMenuRenderer, which turns a Menu model into the actions of a QMenu and keeps them in
 * step with it. A shared Model builds the same eight-item menu each time: a toggle with a global
 * shortcut, a greyed-out line, three separators, a submenu holding a label and a slider, an
 * ampersand title and a quit item. The renderer is built over the model's menu and a QMenu. Later
 * model changes reach the QMenu only through renderer.update(), which the second test calls from
 * an observeChanges handler. Chosen items run through renderer.actionFor.
 */
#include "Platform/Desktop/Ui/QtMenuRenderer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSlider>
#include <QStyleOptionMenuItem>
#include <QWidgetAction>

#include <memory>
#include <vector>

#include "../DesktopTestSupport.h"

using namespace orvane::platform;
using namespace orvane::platform::desktop;

namespace {

// Counters and the thickness list record what the menu's actions and the slider report back.
// ringLight is shared so that the submenu item and the tests reach the same Menu.
struct Model {
  int quits = 0;
  int toggles = 0;
  std::vector<double> thickness;
  std::shared_ptr<Menu> ringLight = std::make_shared<Menu>("Ring Light");
  Menu menu;

  // Each call gives the same shape, so a call that changes only the toggle's title can be applied
  // in place.
  std::vector<MenuItem> items(const std::string& toggleTitle) {
    return {
        MenuItem{.title = toggleTitle,
                 .action = [this] { ++toggles; },
                 .keyEquivalent = KeyEquivalent{"v", kModifierControl | kModifierOption | kModifierCommand},
                 .boundShortcut = "toggleOrvane"},
        MenuItem{.title = "No compatible displays"},  // greyed out: no action
        MenuItem::makeSeparator(),
        MenuItem::makeSeparator(),
        MenuItem::makeSeparator(),
        MenuItem{.title = "Ring Light", .submenu = ringLight},
        MenuItem{.title = "Tom & Jerry", .action = [] {}},
        MenuItem{.title = "Quit Orvane", .action = [this] { ++quits; }, .keyEquivalent = KeyEquivalent{"q"}},
    };
  }

  // The slider spans 20 to 150 and starts at 80, and each value it reports is appended to
  // thickness; the submenu is filled before the top menu takes its items.
  Model() {
    ringLight->setItems({MenuItem{.title = "Size"},
                         MenuItem{.view = SliderView{.minValue = 20,
                                                     .maxValue = 150,
                                                     .value = 80,
                                                     .onChange = [this](double v) { thickness.push_back(v); }}}});
    menu.setItems(items("Enable Orvane"));
  }
};

// The text a menu draws for an action: its title, and after a tab its key.
class DrawnMenu : public QMenu {
 public:
  // initStyleOption is protected in QMenu, so this subclass exposes the text the style is given to
  // draw for an action.
  QString drawnText(QAction* action) const {
    QStyleOptionMenuItem option;
    initStyleOption(&option, action);
    return option.text;
  }
};

// Copies the actions into a vector so that tests can index them and compare two snapshots with
// EXPECT_EQ.
std::vector<QAction*> actionsOf(QMenu& menu) {
  const QList<QAction*> actions = menu.actions();
  return std::vector<QAction*>(actions.begin(), actions.end());
}

TEST(QtMenuRenderer, TheModelBecomesTheMenuWithSeparatorsDisabledItemsKeysSubmenusAndSliders) {
  Model model;
  DrawnMenu menu;
  QtMenuRenderer renderer(model.menu, menu);

  const auto actions = actionsOf(menu);
  ASSERT_EQ(actions.size(), 8u);
  // Three separators in a row stay three actions only because collapsing is off.
  EXPECT_FALSE(menu.separatorsCollapsible());
  EXPECT_TRUE(actions[0]->isEnabled());
  EXPECT_EQ(actions[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+Meta+V")));
  EXPECT_TRUE(actions[0]->isShortcutVisibleInContextMenu());
  EXPECT_FALSE(actions[1]->isEnabled());
  EXPECT_TRUE(actions[2]->isSeparator() && actions[3]->isSeparator() && actions[4]->isSeparator());
  // The ampersand is doubled so that Qt shows it as a character and does not take it as a mnemonic
  // marker.
  EXPECT_EQ(actions[6]->text(), "Tom && Jerry");
  EXPECT_EQ(actions[7]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));  // command alone: Ctrl
  // A global shortcut's chord is drawn as the Shortcuts pane names it; another key by its key
  // sequence, which names the key that works.
  EXPECT_EQ(menu.drawnText(actions[0]).toStdString(), "Enable Orvane\t⌃⌥⌘V");
  EXPECT_EQ(menu.drawnText(actions[7]).toStdString(), "Quit Orvane\tCtrl+Q");
  EXPECT_EQ(menu.drawnText(actions[6]), "Tom && Jerry");

  ASSERT_NE(actions[5]->menu(), nullptr);
  const auto sub = actionsOf(*actions[5]->menu());
  ASSERT_EQ(sub.size(), 2u);
  EXPECT_FALSE(sub[0]->isEnabled());
  auto* sliderAction = qobject_cast<QWidgetAction*>(sub[1]);
  ASSERT_NE(sliderAction, nullptr);
  auto* slider = sliderAction->defaultWidget()->findChild<QSlider*>();
  ASSERT_NE(slider, nullptr);
  // The slider works in thousandths of the range: (80 − 20) / (150 − 20) ≈ 0.4615, shown as 462.
  EXPECT_EQ(slider->value(), 462);  // 80 in 20...150, in thousandths
  EXPECT_EQ(sliderAction->defaultWidget()->size(), QSize(200, 30));
  EXPECT_EQ(slider->geometry(), QRect(20, 5, 160, 20));

  // Chosen items run their own action, separators and greyed-out items none.
  renderer.actionFor(actions[7])();
  EXPECT_EQ(model.quits, 1);
  // Greyed-out items and separators get an empty function from actionFor.
  EXPECT_FALSE(renderer.actionFor(actions[1]));
  EXPECT_FALSE(renderer.actionFor(actions[2]));
}

TEST(QtMenuRenderer, AChangeWhileOpenUpdatesTheSameActionsOrRebuildsWhenTheShapeChanged) {
  Model model;
  QMenu menu;
  QtMenuRenderer renderer(model.menu, menu);
  auto follow = model.menu.observeChanges([&] { renderer.update(); });
  const auto before = actionsOf(menu);
  menu.popup(QPoint(100, 100));
  ASSERT_TRUE(orvane::testing::spinUntil([&] { return menu.isVisible(); }));

  model.menu.setItems(model.items("Disable Orvane"));  // the engine's state moved
  const auto after = actionsOf(menu);
  // Same shape: the renderer keeps the very same QAction objects and only changes their text.
  EXPECT_EQ(after, before);  // in place
  EXPECT_EQ(after[0]->text().toStdString(), "Disable Orvane\t⌃⌥⌘V");
  // The shortcut changes while the menu is open: the item follows.
  model.menu.rebindShortcut("toggleOrvane", KeyEquivalent{"b", kModifierOption | kModifierShift});
  EXPECT_EQ(after[0]->text().toStdString(), "Disable Orvane\t⌥⇧B");
  renderer.actionFor(after[0])();
  EXPECT_EQ(model.toggles, 1);

  auto items = model.items("Disable Orvane");
  items.erase(items.begin() + 2);  // one separator fewer: another shape
  model.menu.setItems(std::move(items));
  // Removing one separator changes the shape, so the actions are rebuilt: seven instead of eight.
  EXPECT_EQ(menu.actions().size(), 7);
  // Rebuilt, it stays open.
  orvane::testing::spinFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(menu.isVisible());
  menu.close();
}

TEST(QtMenuRenderer, MovingASliderReportsTheValueAndKeepsTheSliderUnderThePointer) {
  Model model;
  QMenu menu;
  QtMenuRenderer renderer(model.menu, menu);
  QMenu* sub = actionsOf(menu)[5]->menu();
  auto* slider = qobject_cast<QWidgetAction*>(actionsOf(*sub)[1])->defaultWidget()->findChild<QSlider*>();
  ASSERT_NE(slider, nullptr);
  slider->setSliderDown(true);
  // Position 1000 is the top of the slider's range; it maps to 20 + 130 × 1000/1000 = 150.
  slider->setSliderPosition(1000);  // dragged to the end
  slider->setSliderDown(false);
  ASSERT_FALSE(model.thickness.empty());
  EXPECT_DOUBLE_EQ(model.thickness.back(), 150);
  EXPECT_DOUBLE_EQ(model.ringLight->items()[1].view->value, 150);
  // Reporting a value must not rebuild the menu, or the slider under the pointer would be
  // replaced.
  EXPECT_EQ(qobject_cast<QWidgetAction*>(actionsOf(*sub)[1])->defaultWidget()->findChild<QSlider*>(), slider);
}

}  // namespace

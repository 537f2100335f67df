/*
 * Tests Menu lookup by title path and change reporting. sampleMenu builds a two-level menu whose
 * features exercise the lookup rules: duplicate titles, a separator, an item without a view, and
 * one shortcut bound at both levels. The second test mutates that menu and checks the version
 * counter and the observers of each level.
 */
#include <gtest/gtest.h>

#include "Platform/Menu.h"

namespace orvane::platform {
namespace {

// Top level holds Bound, a separator, Sub with a submenu, a bare Level, and a second Sub with only
// an action. The submenu holds Deep and a Level slider set to 0.5 on the range 0 to 1.
MenuRef sampleMenu() {
  auto sub = std::make_shared<Menu>("Sub");
  sub->setItems({MenuItem{.title = "Deep", .action = [] {}, .boundShortcut = "one"},
                 MenuItem{.title = "Level", .view = SliderView{.minValue = 0, .maxValue = 1, .value = 0.5}}});
  auto menu = std::make_shared<Menu>();
  menu->setItems({MenuItem{.title = "Bound", .action = [] {}, .keyEquivalent = KeyEquivalent{"v"}, .boundShortcut = "one"},
                  MenuItem::makeSeparator(), MenuItem{.title = "Sub", .submenu = sub}, MenuItem{.title = "Level"},
                  MenuItem{.title = "Sub", .action = [] {}}});
  return menu;
}

TEST(Menu, FindsByTitlePath) {
  const auto menu = sampleMenu();
  EXPECT_EQ(menu->find({"Bound"})->title, "Bound");
  EXPECT_EQ(menu->find({"Sub", "Deep"})->title, "Deep");
  // Of the two "Sub" items, find returns the first, which is the one that holds the submenu.
  EXPECT_TRUE(menu->find({"Sub"})->submenu);  // the first item with the title
  EXPECT_EQ(menu->find({"Sub", "Nothing"}), nullptr);
  EXPECT_EQ(menu->find({"Bound", "Deep"}), nullptr);  // no submenu there
  EXPECT_EQ(menu->find({""}), nullptr);               // separators never match
  // The top-level Level has no view, so requiring a view rejects it, while the submenu's Level has
  // a slider.
  EXPECT_EQ(menu->find({"Level"}, /*requireView=*/true), nullptr);
  EXPECT_TRUE(menu->find({"Sub", "Level"}, true)->view);
  // Level has neither an action nor a submenu and reads as disabled, whereas Sub, which has only a
  // submenu, reads as enabled.
  EXPECT_FALSE(menu->find({"Level"})->isEnabled());
  EXPECT_TRUE(menu->find({"Sub"})->isEnabled());
}

TEST(Menu, ChangesBumpTheVersionAndReachObserversUntilTheyStop) {
  const auto menu = sampleMenu();
  auto* sub = menu->items()[2].submenu.get();
  int changes = 0, subChanges = 0;
  auto observation = menu->observeChanges([&] { ++changes; });
  auto subObservation = sub->observeChanges([&] { ++subChanges; });
  const auto version = menu->version();

  // Rebinding "one" reaches the bound items at both levels. Each menu notifies its own observers
  // once, and the top version rises by exactly one.
  menu->rebindShortcut("one", KeyEquivalent{"p", kModifierCommand | kModifierShift});
  EXPECT_EQ(describeKeyEquivalent(*menu->find({"Bound"})->keyEquivalent), "⇧⌘P");
  EXPECT_EQ(describeKeyEquivalent(*menu->find({"Sub", "Deep"})->keyEquivalent), "⇧⌘P");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(subChanges, 1);
  EXPECT_EQ(menu->version(), version + 1);

  // No item is bound to "other", so no notification is sent.
  menu->rebindShortcut("other", std::nullopt);  // nothing bound: no change
  EXPECT_EQ(changes, 1);
  menu->rebindShortcut("one", std::nullopt);
  EXPECT_FALSE(menu->find({"Bound"})->keyEquivalent);

  // The unbinding just above was the second change. After the observation is reset, the added
  // separator is not counted, so the count stays at 2.
  observation.reset();
  menu->addSeparator();
  EXPECT_EQ(changes, 2);
  // Index 1 is the submenu's Level slider. The submenu has now changed three times: the rebind,
  // the unbind and this slider change.
  sub->setSliderValue(1, 0.75);
  EXPECT_DOUBLE_EQ(sub->find({"Level"}, true)->view->value, 0.75);
  EXPECT_EQ(subChanges, 3);
  EXPECT_EQ(describeMenu(*sub), "Deep\nLevel [slider 0...1 = 0.75]\n");
}

}  // namespace
}  // namespace orvane::platform

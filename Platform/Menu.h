#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Geometry.h"
#include "Platform/Observation.h"

namespace orvane::platform {

// Modifier flags of a key equivalent, as the event system numbers them.
inline constexpr std::uint32_t kModifierShift = 0x20000;
inline constexpr std::uint32_t kModifierControl = 0x40000;
inline constexpr std::uint32_t kModifierOption = 0x80000;
inline constexpr std::uint32_t kModifierCommand = 0x100000;

// What an item shows as its keyboard equivalent: a key ("q", ",", "v", or a key's name such as
// "F5" or "Space") and modifier flags. The menu's default modifier is command.
struct KeyEquivalent {
  std::string key;
  std::uint32_t modifiers = kModifierCommand;
  friend bool operator==(const KeyEquivalent&, const KeyEquivalent&) = default;
};

// A slider shown in place of an item's title: a view of `size` points with the slider at
// `sliderFrame` inside it. A continuous slider reports every movement to onChange.
struct SliderView {
  Size size{200, 30};
  Rect sliderFrame{20, 5, 160, 20};
  double minValue = 0;
  double maxValue = 1;
  double value = 0;
  bool continuous = true;
  std::function<void(double)> onChange{};
};

class Menu;

// One entry of a menu: a separator, or an item with a title and optionally an action, a key
// equivalent, a submenu or a slider view. Plain values plus callbacks, so that a backend renders
// it mechanically.
struct MenuItem {
  bool separator = false;
  std::string title{};
  std::function<void()> action{};
  std::optional<KeyEquivalent> keyEquivalent{};
  // The registrar's name of the global shortcut this item shows (its key equivalent follows the
  // shortcut; the shortcut fires through its own key handler, never through the menu). Empty
  // for none.
  std::string boundShortcut{};
  std::shared_ptr<Menu> submenu{};
  std::optional<SliderView> view{};
  // Shown with a check mark (the chosen item of a pop-up button's list).
  bool checked = false;

  static MenuItem makeSeparator() { return MenuItem{.separator = true}; }

  // Items enable themselves exactly when they have an action or a submenu; an item without
  // either is shown greyed out (its view, if any, still works).
  bool isEnabled() const { return !separator && (action || submenu); }
};

// A menu's model. The application builds one afresh each time a menu opens; a backend shows it
// and, while it is open, follows its changes. Every change bumps version() and then calls the
// change observers synchronously (a model, not a platform event source). Main loop only.
class Menu {
 public:
  explicit Menu(std::string title = {}) : title_(std::move(title)) {}
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  const std::string& title() const { return title_; }
  const std::vector<MenuItem>& items() const { return items_; }
  std::uint64_t version() const { return version_; }

  void removeAllItems();
  void addItem(MenuItem item);
  void addSeparator() { addItem(MenuItem::makeSeparator()); }
  // Replaces every item at once: one change for a whole rebuild.
  void setItems(std::vector<MenuItem> items);
  // Every item of this menu and its submenus bound to the shortcut shows the new key
  // equivalent (none: no key equivalent). One change per menu that held such an item.
  void rebindShortcut(std::string_view shortcut, const std::optional<KeyEquivalent>& key);
  // A slider's position moved (the user dragged it): records the value; onChange is the
  // caller's to run.
  void setSliderValue(std::size_t index, double value);

  // The item at a path of titles through submenus ("Ring Light", "Enable Ring Light"); the first
  // item with each title is taken, separators never match. `requireView` takes only items with a
  // view at the last step. Null when the path leads nowhere.
  const MenuItem* find(const std::vector<std::string>& path, bool requireView = false) const;
  Menu* findMenuOf(const std::vector<std::string>& path, bool requireView, std::size_t* index);

  // Called after every change of this menu (not of its submenus).
  Observation observeChanges(std::function<void()> handler);

 private:
  void changed();

  std::string title_;
  std::vector<MenuItem> items_;
  std::uint64_t version_ = 0;
  std::uint64_t nextObserver_ = 1;
  std::shared_ptr<std::map<std::uint64_t, std::function<void()>>> observers_ =
      std::make_shared<std::map<std::uint64_t, std::function<void()>>>();
};

using MenuRef = std::shared_ptr<Menu>;

// The menu as indented text, one line per item, for tests and the driver:
//   "Enable Orvane  [⌃⌥⌘V]", "(Size)" for a disabled item, "---" for a separator, "✓ 20 minutes"
//   for a checked item,
//   "Ring Light >" followed by its submenu indented two spaces, "Thickness [slider 20...150 = 80]".
std::string describeMenu(const Menu& menu);
// "⌃⌥⇧⌘" in that order, then the key in upper case ("⌘Q", "⌃⌥⌘V", "⌘,").
std::string describeKeyEquivalent(const KeyEquivalent& key);

}  // namespace orvane::platform

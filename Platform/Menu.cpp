/*
 * Menu is a model whose mutators all end in changed(), which bumps the version and calls the
 * observers from a copy of their map. Lookups walk a path of titles through submenus, and the
 * const find reuses the mutable findMenuOf. describeMenu renders the item tree as indented text,
 * and describeKeyEquivalent spells out modifiers as symbols followed by the key.
 */
#include "Platform/Menu.h"

#include "Platform/Unicode.h"

#include <charconv>
#include <utility>

namespace orvane::platform {

void Menu::removeAllItems() {
  items_.clear();
  changed();
}

void Menu::addItem(MenuItem item) {
  items_.push_back(std::move(item));
  changed();
}

void Menu::setItems(std::vector<MenuItem> items) {
  items_ = std::move(items);
  changed();
}

void Menu::rebindShortcut(std::string_view shortcut, const std::optional<KeyEquivalent>& key) {
  bool touched = false;
  for (auto& item : items_) {
    // Every submenu is searched whether or not its parent item is bound, and each submenu reports
    // its own change.
    if (item.submenu) item.submenu->rebindShortcut(shortcut, key);
    // An empty name never matches: unbound items hold an empty boundShortcut, and rebinding ""
    // would otherwise overwrite all of their key equivalents.
    if (!shortcut.empty() && item.boundShortcut == shortcut) {
      item.keyEquivalent = key;
      touched = true;
    }
  }
  if (touched) changed();
}

void Menu::setSliderValue(std::size_t index, double value) {
  // An out-of-range index or an item without a slider is ignored with no change, so the version
  // stays put.
  if (index >= items_.size() || !items_[index].view) return;
  items_[index].view->value = value;
  changed();
}

// Returns the menu holding the item and writes its index; for {"Ring Light", "Thickness"} with
// requireView, it takes the first "Ring Light" with a submenu, then that submenu's first
// "Thickness" with a view.
Menu* Menu::findMenuOf(const std::vector<std::string>& path, bool requireView, std::size_t* index) {
  Menu* menu = this;
  for (std::size_t step = 0; step < path.size(); ++step) {
    const bool last = step + 1 == path.size();
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < menu->items_.size(); ++i) {
      const MenuItem& item = menu->items_[i];
      if (item.separator || item.title != path[step]) continue;
      // An earlier item of the right title but the wrong shape is passed over, and the search goes
      // on to later items.
      if (last && requireView && !item.view) continue;
      if (!last && !item.submenu) continue;
      found = i;
      break;
    }
    if (!found) return nullptr;
    if (last) {
      if (index) *index = *found;
      return menu;
    }
    menu = menu->items_[*found].submenu.get();
  }
  // Reached only for an empty path, which names no item.
  return nullptr;
}

const MenuItem* Menu::find(const std::vector<std::string>& path, bool requireView) const {
  std::size_t index = 0;
  // The search changes nothing; it is shared with the mutable form.
  Menu* menu = const_cast<Menu*>(this)->findMenuOf(path, requireView, &index);
  return menu ? &menu->items_[index] : nullptr;
}

Observation Menu::observeChanges(std::function<void()> handler) {
  const std::uint64_t id = nextObserver_++;
  observers_->emplace(id, std::move(handler));
  std::weak_ptr<std::map<std::uint64_t, std::function<void()>>> weak = observers_;
  return Observation([weak, id] {
    if (auto observers = weak.lock()) observers->erase(id);
  });
}

void Menu::changed() {
  // Bumped before any observer runs, so observers read the new version.
  ++version_;
  // A copy: an observer may stop observing (or start) while being called.
  const auto observers = *observers_;
  for (const auto& [id, handler] : observers) {
    // An observer removed by an earlier one in this round is skipped; one added during the round
    // first hears the next change.
    if (observers_->contains(id)) handler();
  }
}

namespace {

std::string number(double value) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes a short locale-independent form, so 80.0 prints "80" and 0.5 prints "0.5"; a
  // failed conversion shows "?".
  return ec == std::errc{} ? std::string(buffer, end) : std::string("?");
}

void describeInto(const Menu& menu, const std::string& indent, std::string& out) {
  for (const MenuItem& item : menu.items()) {
    out += indent;
    if (item.separator) {
      out += "---\n";
      continue;
    }
    if (item.checked) out += "✓ ";
    if (item.view) {
      out += item.title + " [slider " + number(item.view->minValue) + "..." + number(item.view->maxValue) +
             " = " + number(item.view->value) + "]";
    } else if (item.isEnabled()) {
      out += item.title;
    } else {
      out += "(" + item.title + ")";
    }
    if (item.keyEquivalent) out += "  [" + describeKeyEquivalent(*item.keyEquivalent) + "]";
    if (item.submenu) out += " >";
    out += '\n';
    // The children follow the parent's line, which ends in " >", each indented two more spaces.
    if (item.submenu) describeInto(*item.submenu, indent + "  ", out);
  }
}

}  // namespace

std::string describeKeyEquivalent(const KeyEquivalent& key) {
  std::string out;
  if (key.modifiers & kModifierControl) out += "⌃";
  if (key.modifiers & kModifierOption) out += "⌥";
  if (key.modifiers & kModifierShift) out += "⇧";
  if (key.modifiers & kModifierCommand) out += "⌘";
  // A character key shows in upper case, as on the key cap; named keys ("Space") as named.
  if (isValidUtf8(key.key) && characterCount(key.key) == 1) return out + uppercased(key.key);
  return out + key.key;
}

std::string describeMenu(const Menu& menu) {
  std::string out;
  describeInto(menu, "", out);
  return out;
}

}  // namespace orvane::platform

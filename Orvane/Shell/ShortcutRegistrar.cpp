#include "Orvane/Shell/ShortcutRegistrar.h"

#include <utility>

namespace orvane {

using platform::HotKeyEvent;
using platform::HotKeyStatus;
using platform::PrefValue;

std::vector<ShortcutRegistrar::Declaration> ShortcutRegistrar::applicationShortcuts() {
  return {{std::string(shortcut_names::toggleOrvane), kDefaultToggleOrvane},
          {std::string(shortcut_names::toggleEclipse), kDefaultToggleEclipse}};
}

ShortcutRegistrar::ShortcutRegistrar(platform::Input& input, platform::Preferences& store,
                                     std::vector<Declaration> shortcuts)
    : input_(input), store_(store) {
  std::uint32_t number = 1;
  for (auto& declaration : shortcuts) {
    auto entry = std::make_unique<Entry>();
    entry->declaration = std::move(declaration);
    entry->id = platform::HotKeyId{kHotKeySignature, number++};
    entries_.push_back(std::move(entry));
  }
  // Presses of the registrar's own hot keys stop here; releases run the key-up handlers.
  pressedHandler_ = input_.observeHotKeyPressed([](const HotKeyEvent& event) {
    if (event.idReadable() && event.id.signature == kHotKeySignature) return platform::kHotKeyHandled;
    return platform::kHotKeyNotHandled;
  });
  std::weak_ptr<bool> alive = alive_;
  releasedHandler_ = input_.observeHotKeyReleased([this, alive](const HotKeyEvent& event) {
    if (alive.expired()) return platform::kHotKeyNotHandled;
    return released(event);
  });
  for (auto& entry : entries_) follow(*entry);
}

ShortcutRegistrar::~ShortcutRegistrar() = default;

ShortcutRegistrar::Entry* ShortcutRegistrar::find(std::string_view name) {
  for (auto& entry : entries_) {
    if (entry->declaration.name == name) return entry.get();
  }
  return nullptr;
}

const ShortcutRegistrar::Entry* ShortcutRegistrar::find(std::string_view name) const {
  return const_cast<ShortcutRegistrar*>(this)->find(name);
}

std::optional<Shortcut> ShortcutRegistrar::stored(const Entry& entry) const {
  const auto value = store_.object(preferenceKey(entry.declaration.name));
  if (!value) return entry.declaration.defaultShortcut;
  if (const bool* flag = std::get_if<bool>(&*value); flag && !*flag) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(&*value)) {
    if (auto shortcut = Shortcut::fromJson(*text)) return shortcut;
  }
  return entry.declaration.defaultShortcut;
}

std::optional<Shortcut> ShortcutRegistrar::shortcut(std::string_view name) const {
  const Entry* entry = find(name);
  return entry ? stored(*entry) : std::nullopt;
}

std::optional<Shortcut> ShortcutRegistrar::defaultShortcut(std::string_view name) const {
  const Entry* entry = find(name);
  return entry ? entry->declaration.defaultShortcut : std::nullopt;
}

bool ShortcutRegistrar::isRegistered(std::string_view name) const {
  const Entry* entry = find(name);
  return entry && entry->registration.active();
}

void ShortcutRegistrar::follow(Entry& entry) {
  const auto next = stored(entry);
  const bool first = !entry.followed;
  if (!first && next == entry.active) return;
  entry.followed = true;
  entry.registration.reset();
  entry.active = next;
  if (next && recordings_ == 0) {
    entry.registration = input_.registerHotKey(next->carbonKeyCode, next->carbonModifiers, entry.id);
  }
  if (first) return;
  // Copies: a handler may stop observing or change a shortcut.
  const auto handlers = changeHandlers_;
  const std::string name = entry.declaration.name;
  for (const auto& [id, handler] : handlers) {
    if (changeHandlers_.contains(id)) handler(name);
  }
}

void ShortcutRegistrar::setShortcut(std::string_view name, std::optional<Shortcut> shortcut) {
  Entry* entry = find(name);
  if (!entry) return;
  const std::string key = preferenceKey(name);
  if (shortcut && shortcut->isValid()) {
    store_.set(key, shortcut->json());
  } else if (entry->declaration.defaultShortcut) {
    store_.set(key, false);
  } else {
    store_.remove(key);
  }
  follow(*entry);
}

void ShortcutRegistrar::reset(std::string_view name) {
  Entry* entry = find(name);
  if (!entry) return;
  store_.remove(preferenceKey(name));
  follow(*entry);
}

void ShortcutRegistrar::reload() {
  for (auto& entry : entries_) follow(*entry);
}

void ShortcutRegistrar::setRecording(bool recording) {
  if (recording) {
    if (recordings_++ > 0) return;
    for (auto& entry : entries_) entry->registration.reset();
    return;
  }
  if (recordings_ == 0 || --recordings_ > 0) return;
  for (auto& entry : entries_) {
    if (entry->active) {
      entry->registration =
          input_.registerHotKey(entry->active->carbonKeyCode, entry->active->carbonModifiers, entry->id);
    }
  }
}

void ShortcutRegistrar::onKeyUp(std::string_view name, std::function<void()> handler) {
  if (Entry* entry = find(name))
    entry->keyUpHandlers.push_back(std::make_shared<std::function<void()>>(std::move(handler)));
}

std::optional<platform::KeyEquivalent> ShortcutRegistrar::keyEquivalent(std::string_view name) const {
  const auto current = shortcut(name);
  if (!current) return std::nullopt;
  return keyEquivalentOf(*current);
}

platform::KeyEquivalent ShortcutRegistrar::keyEquivalentOf(const Shortcut& shortcut) const {
  platform::KeyEquivalent key = shortcut.keyEquivalent();
  if (auto character = input_.keyCharacter(shortcut.carbonKeyCode)) key.key = std::move(*character);
  return key;
}

platform::Observation ShortcutRegistrar::observeChanges(std::function<void(std::string_view)> handler) {
  const std::uint64_t id = nextHandler_++;
  changeHandlers_.emplace(id, std::move(handler));
  std::weak_ptr<bool> alive = alive_;
  return platform::Observation([this, alive, id] {
    if (!alive.expired()) changeHandlers_.erase(id);
  });
}

HotKeyStatus ShortcutRegistrar::released(const HotKeyEvent& event) {
  if (!event.idReadable() || event.id.signature != kHotKeySignature) return platform::kHotKeyNotHandled;
  for (auto& entry : entries_) {
    if (!(entry->id == event.id)) continue;
    const auto handlers = entry->keyUpHandlers;
    for (const auto& handler : handlers) (*handler)();
    return platform::kHotKeyHandled;
  }
  return platform::kHotKeyNotHandled;
}

}  // namespace orvane

/*
 * Keeps named global shortcuts in step with their stored preferences and with the registered hot
 * keys. setShortcut, reset and reload write or remove the stored value and then call follow.
 * follow recomputes a plan from storage and compares it with each entry's active shortcut. plan
 * walks the entries in declaration order, so an earlier entry wins a chord it shares with a later
 * one. follow lets go of every changed hot key before registering any, skips registering while a
 * recording is open, and then tells the change observers.
 */
#include "Orvane/Shell/ShortcutRegistrar.h"

#include <utility>

#include "Orvane/Engine/TechnicalLog.h"

namespace orvane {

using platform::PrefValue;

std::vector<ShortcutRegistrar::Declaration> ShortcutRegistrar::applicationShortcuts() {
  return {{std::string(shortcut_names::toggleOrvane), kDefaultToggleOrvane},
          {std::string(shortcut_names::toggleEclipse), kDefaultToggleEclipse}};
}

ShortcutRegistrar::ShortcutRegistrar(platform::Input& input, platform::Preferences& store,
                                     std::vector<Declaration> shortcuts)
    : input_(input), store_(store) {
  // Entries are heap-allocated so their addresses stay fixed: hot-key callbacks and Plan::heldBy
  // point at them.
  for (auto& declaration : shortcuts) {
    auto entry = std::make_unique<Entry>();
    entry->declaration = std::move(declaration);
    entries_.push_back(std::move(entry));
  }
  // With notify false, every entry counts as changed, so each shortcut in effect is registered and
  // no observer is told.
  follow(/*notify=*/false);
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
  // Absent: the default, which may itself be none.
  if (!value) return entry.declaration.defaultShortcut;
  // Only Bool false means cleared; Bool true, numbers and unreadable text fall through to the
  // default.
  if (const bool* flag = std::get_if<bool>(&*value); flag && !*flag) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(&*value)) {
    if (auto shortcut = Shortcut::fromJson(*text)) return shortcut;
  }
  return entry.declaration.defaultShortcut;
}

ShortcutRegistrar::Plan ShortcutRegistrar::plan() const {
  Plan plan;
  for (const auto& entry : entries_) {
    auto wanted = stored(*entry);
    const Entry* heldBy = nullptr;
    // plan.shortcuts[i] belongs to entries_[i], because each pass pushes exactly one element.
    // Example: if A and B both resolve to control+option+command V, A is pushed first, so B
    // matches index 0, heldBy becomes A and B gets none.
    for (std::size_t i = 0; wanted && i < plan.shortcuts.size(); ++i) {
      if (plan.shortcuts[i] == wanted) heldBy = entries_[i].get();
    }
    if (heldBy) wanted.reset();
    plan.shortcuts.push_back(wanted);
    plan.heldBy.push_back(heldBy);
  }
  return plan;
}

std::optional<Shortcut> ShortcutRegistrar::shortcut(std::string_view name) const {
  // Recomputed from storage on every call, so the answer follows stored values even before follow
  // has run.
  const auto shortcuts = plan().shortcuts;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i]->declaration.name == name) return shortcuts[i];
  }
  return std::nullopt;
}

std::optional<std::string> ShortcutRegistrar::holder(const Shortcut& chord) const {
  const auto shortcuts = plan().shortcuts;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (shortcuts[i] == chord) return entries_[i]->declaration.name;
  }
  return std::nullopt;
}

std::optional<Shortcut> ShortcutRegistrar::defaultShortcut(std::string_view name) const {
  const Entry* entry = find(name);
  return entry ? entry->declaration.defaultShortcut : std::nullopt;
}

bool ShortcutRegistrar::isRegistered(std::string_view name) const {
  const Entry* entry = find(name);
  return entry && entry->registration.active();
}

void ShortcutRegistrar::follow(bool notify) {
  const Plan next = plan();
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& entry = *entries_[i];
    // Logs only when an entry enters a clash; clashLogged clears once the clash ends, so a later
    // clash logs again.
    if (const Entry* heldBy = next.heldBy[i]; heldBy && !entry.clashLogged) {
      technicalLog("shortcut", entry.declaration.name, "not registered: its keys are those of",
                   heldBy->declaration.name);
    }
    entry.clashLogged = next.heldBy[i] != nullptr;
    // An unchanged shortcut keeps its registration untouched.
    if (!notify || next.shortcuts[i] != entry.active) changed.push_back(i);
  }
  // Every hot key that changes is let go before any is registered, so that a chord passing from
  // one shortcut to another is never held twice.
  for (const std::size_t i : changed) entries_[i]->registration.reset();
  for (const std::size_t i : changed) {
    Entry& entry = *entries_[i];
    entry.active = next.shortcuts[i];
    // During a recording the new shortcut is only noted in active; setRecording(false) registers
    // it later.
    if (entry.active && recordings_ == 0) registerHotKey(entry);
  }
  if (!notify) return;
  // Copies: a handler may stop observing or change a shortcut.
  const auto handlers = changeHandlers_;
  for (const std::size_t i : changed) {
    const std::string name = entries_[i]->declaration.name;
    for (const auto& [id, handler] : handlers) {
      // A handler removed by an earlier handler during this loop is skipped.
      if (changeHandlers_.contains(id)) handler(name);
    }
  }
}

bool ShortcutRegistrar::setShortcut(std::string_view name, std::optional<Shortcut> shortcut) {
  Entry* entry = find(name);
  if (!entry) return false;
  const std::string key = preferenceKey(name);
  // An invalid shortcut is treated like none: it clears instead of being stored.
  if (shortcut && shortcut->isValid()) {
    // Refused only when a different name holds the chord, so setting a name's own chord again is
    // allowed.
    if (const auto other = holder(*shortcut); other && *other != name) return false;
    store_.set(key, shortcut->json());
  } else if (entry->declaration.defaultShortcut) {
    store_.set(key, false);
  } else {
    store_.remove(key);
  }
  follow();
  return true;
}

void ShortcutRegistrar::reset(std::string_view name) {
  if (!find(name)) return;
  store_.remove(preferenceKey(name));
  follow();
}

void ShortcutRegistrar::reload() {
  follow();
}

void ShortcutRegistrar::setRecording(bool recording) {
  if (recording) {
    // Recordings nest: only the first true lets go of the hot keys.
    if (recordings_++ > 0) return;
    for (auto& entry : entries_) entry->registration.reset();
    return;
  }
  // A false with no recording open is ignored; only the last false registers the active shortcuts
  // again.
  if (recordings_ == 0 || --recordings_ > 0) return;
  for (auto& entry : entries_) {
    if (entry->active) registerHotKey(*entry);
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
  // Ids only increase and are never reused, so an old Observation cannot erase a newer handler.
  const std::uint64_t id = nextHandler_++;
  changeHandlers_.emplace(id, std::move(handler));
  const auto alive = lifetime_.token();
  return platform::Observation([this, alive, id] {
    if (alive) changeHandlers_.erase(id);
  });
}

void ShortcutRegistrar::registerHotKey(Entry& entry) {
  const auto alive = lifetime_.token();
  const platform::Chord chord{entry.active->carbonKeyCode, entry.active->carbonModifiers};
  entry.registration = input_.registerHotKey(chord, [this, alive, target = &entry](platform::KeyPhase phase) {
    // The shortcut acts on its release; its press does nothing.
    if (alive && phase == platform::KeyPhase::Released) released(*target);
  });
  if (!entry.registration.active()) return;
  // Registered, but another program may get the keyboard before the chord is whole.
  std::string taken;
  for (const auto& key : input_.modifierKeysTakenByOthers(chord)) {
    // Keys already logged are left out; if every taken key was logged before, the list stays empty
    // and nothing is logged.
    if (takenKeysLogged_.insert(key).second) taken += (taken.empty() ? "" : ", ") + key;
  }
  if (!taken.empty())
    technicalLog("shortcut keys taken by another program:", taken,
                 "(a shortcut that holds one may never arrive)");
}

void ShortcutRegistrar::released(Entry& entry) {
  // Copied so that a handler added by a running handler does not disturb this loop.
  const auto handlers = entry.keyUpHandlers;
  for (const auto& handler : handlers) (*handler)();
}

}  // namespace orvane

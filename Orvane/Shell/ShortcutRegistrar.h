#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Orvane/Shell/Shortcut.h"
#include "Platform/Input.h"
#include "Platform/Lifetime.h"
#include "Platform/Menu.h"
#include "Platform/Observation.h"
#include "Platform/Preferences.h"

namespace orvane {

// The keyboard-shortcut registrar: named global shortcuts with defaults, each kept as a hot key
// while it is set, with key-up handlers, the key equivalent a menu item shows for it, and the
// stored form under "Chordkeys_<name>" in the standard preferences:
//   a text holding {"carbonKeyCode":<int>,"carbonModifiers":<int>}   the user's shortcut
//   Bool false                                                         cleared (no shortcut)
//   absent                                                             the default
// A stored value that does not read as a valid shortcut (bad JSON, a key code above 127,
// unknown modifier bits, any other type) counts as the default. One chord is never registered
// for two shortcuts: a chord stored for a shortcut that one declared before it already has (a
// clash written by hand) leaves the later one without a shortcut in effect, unregistered, and is
// logged once; the stored value stays, and takes effect when the earlier shortcut lets go of the
// chord. Main loop only.
class ShortcutRegistrar {
 public:
  static constexpr std::string_view kKeyPrefix = "Chordkeys_";

  struct Declaration {
    std::string name;
    std::optional<Shortcut> defaultShortcut;
  };

  // The application's two shortcuts, `toggleOrvane` then `toggleEclipse`.
  static std::vector<Declaration> applicationShortcuts();

  // Registers each declared shortcut that is set.
  ShortcutRegistrar(platform::Input& input, platform::Preferences& store, std::vector<Declaration> shortcuts);
  ~ShortcutRegistrar();
  ShortcutRegistrar(const ShortcutRegistrar&) = delete;
  ShortcutRegistrar& operator=(const ShortcutRegistrar&) = delete;

  static std::string preferenceKey(std::string_view name) {
    return std::string(kKeyPrefix) + std::string(name);
  }

  // The shortcut in effect: the stored one, none when cleared, else the default; none when a
  // shortcut declared before it has the same chord.
  std::optional<Shortcut> shortcut(std::string_view name) const;
  // The name of the shortcut whose chord in effect this is, if any.
  std::optional<std::string> holder(const Shortcut& chord) const;
  std::optional<Shortcut> defaultShortcut(std::string_view name) const;
  // Whether a hot key is registered for the name now.
  bool isRegistered(std::string_view name) const;

  // The user recorded a shortcut (none: cleared): stores it and registers the new hot key at once.
  // A chord another shortcut has is refused: nothing is stored and false comes back.
  bool setShortcut(std::string_view name, std::optional<Shortcut> shortcut);
  // Removes the stored value: the default applies again.
  void reset(std::string_view name);
  // Reads the stored values again (another writer may have changed them) and follows them.
  void reload();

  // While a recorder records, the hot keys are let go, so that the chord being recorded reaches
  // the recorder instead of firing; they are registered again when the last recording ends.
  // Every true needs its false.
  void setRecording(bool recording);
  bool isRecording() const { return recordings_ > 0; }

  // Runs when the name's shortcut is released. Handlers stay for the registrar's life.
  void onKeyUp(std::string_view name, std::function<void()> handler);

  // The key equivalent a menu item bound to the name shows; none while no shortcut is set.
  std::optional<platform::KeyEquivalent> keyEquivalent(std::string_view name) const;
  // A shortcut's key equivalent: its key named by what the key types in the keyboard layout in
  // use now (a shortcut is stored by key position, whatever the layout), else by the ANSI name.
  platform::KeyEquivalent keyEquivalentOf(const Shortcut& shortcut) const;
  // Called (synchronously) with the name whenever a shortcut in effect changes.
  platform::Observation observeChanges(std::function<void(std::string_view name)> handler);

 private:
  struct Entry {
    Declaration declaration;
    std::optional<Shortcut> active;
    bool clashLogged = false;
    platform::Observation registration;
    std::vector<std::shared_ptr<std::function<void()>>> keyUpHandlers;
  };
  // Each entry's shortcut in effect, in the entries' order, and the entry whose chord took it
  // from the entry (null when none did).
  struct Plan {
    std::vector<std::optional<Shortcut>> shortcuts;
    std::vector<const Entry*> heldBy;
  };

  Entry* find(std::string_view name);
  const Entry* find(std::string_view name) const;
  std::optional<Shortcut> stored(const Entry& entry) const;
  Plan plan() const;
  // Registers the hot keys of the shortcuts now in effect where they differ from the active
  // ones; tells the change observers unless this is the first time.
  void follow(bool notify = true);
  // Registers the entry's shortcut in effect; its release runs the key-up handlers. A modifier
  // key of it that another program takes is logged, once for each key.
  void registerHotKey(Entry& entry);
  void released(Entry& entry);

  platform::Input& input_;
  platform::Preferences& store_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::map<std::uint64_t, std::function<void(std::string_view)>> changeHandlers_;
  std::uint64_t nextHandler_ = 1;
  int recordings_ = 0;
  std::set<std::string, std::less<>> takenKeysLogged_;
  platform::Lifetime lifetime_;
};

}  // namespace orvane

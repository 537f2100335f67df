#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Orvane/Shell/Shortcut.h"
#include "Platform/Input.h"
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
// unknown modifier bits, any other type) counts as the default. Main loop only.
class ShortcutRegistrar {
 public:
  static constexpr std::string_view kKeyPrefix = "Chordkeys_";
  // The signature of the registrar's hot keys; the number is the shortcut's place in the list,
  // from 1. Never 144 or 145 (the brightness hot keys use their key codes).
  static constexpr std::uint32_t kHotKeySignature = 0x4F52564B;

  struct Declaration {
    std::string name;
    std::optional<Shortcut> defaultShortcut;
  };

  // The application's two shortcuts, `toggleOrvane` then `toggleEclipse`.
  static std::vector<Declaration> applicationShortcuts();

  // Installs its hot-key handlers and registers each declared shortcut that is set.
  ShortcutRegistrar(platform::Input& input, platform::Preferences& store, std::vector<Declaration> shortcuts);
  ~ShortcutRegistrar();
  ShortcutRegistrar(const ShortcutRegistrar&) = delete;
  ShortcutRegistrar& operator=(const ShortcutRegistrar&) = delete;

  static std::string preferenceKey(std::string_view name) {
    return std::string(kKeyPrefix) + std::string(name);
  }

  // The shortcut in effect: the stored one, none when cleared, else the default.
  std::optional<Shortcut> shortcut(std::string_view name) const;
  std::optional<Shortcut> defaultShortcut(std::string_view name) const;
  // Whether a hot key is registered for the name now.
  bool isRegistered(std::string_view name) const;

  // The user recorded a shortcut (none: cleared): stores it and registers the new hot key at once.
  void setShortcut(std::string_view name, std::optional<Shortcut> shortcut);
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
    platform::HotKeyId id;
    std::optional<Shortcut> active;
    bool followed = false;
    platform::Observation registration;
    std::vector<std::shared_ptr<std::function<void()>>> keyUpHandlers;
  };

  Entry* find(std::string_view name);
  const Entry* find(std::string_view name) const;
  std::optional<Shortcut> stored(const Entry& entry) const;
  // Registers the hot key of the shortcut now in effect when it differs from the active one.
  void follow(Entry& entry);
  platform::HotKeyStatus released(const platform::HotKeyEvent& event);

  platform::Input& input_;
  platform::Preferences& store_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::map<std::uint64_t, std::function<void(std::string_view)>> changeHandlers_;
  std::uint64_t nextHandler_ = 1;
  int recordings_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  platform::Observation pressedHandler_;
  platform::Observation releasedHandler_;
};

}  // namespace orvane

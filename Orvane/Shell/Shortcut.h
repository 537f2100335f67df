#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Input.h"
#include "Platform/Menu.h"

namespace orvane {

// A global keyboard shortcut: a virtual key code (the ANSI layout's positions, 0...127) and a
// modifier mask, both as the hot-key service numbers them.
struct Shortcut {
  static constexpr std::uint32_t kKnownModifiers = platform::kHotKeyCommand | platform::kHotKeyShift |
                                                   platform::kHotKeyOption | platform::kHotKeyControl;
  static constexpr std::uint32_t kMaxKeyCode = 127;

  std::uint32_t carbonKeyCode = 0;
  std::uint32_t carbonModifiers = 0;

  friend bool operator==(const Shortcut&, const Shortcut&) = default;

  bool isValid() const { return carbonKeyCode <= kMaxKeyCode && (carbonModifiers & ~kKnownModifiers) == 0; }

  // The stored form: {"carbonKeyCode":9,"carbonModifiers":6400}.
  std::string json() const;
  // The stored form read back: nullopt when the text is not a JSON object with both members as
  // integers, or the shortcut they give is not valid.
  static std::optional<Shortcut> fromJson(std::string_view text);

  // The key equivalent a menu item shows for it.
  platform::KeyEquivalent keyEquivalent() const;
};

// The menu modifier flags of a hot-key modifier mask.
std::uint32_t menuModifierFlags(std::uint32_t carbonModifiers);
// The character or name a key code's key shows in menus ("v", ",", "F5", "Space"); "" for codes
// the layout does not use.
std::string keyEquivalentName(std::uint32_t carbonKeyCode);

// The two named shortcuts of the application and their defaults (control+option+command with
// V and D).
namespace shortcut_names {
inline constexpr std::string_view toggleOrvane = "toggleOrvane";
inline constexpr std::string_view toggleEclipse = "toggleEclipse";
}  // namespace shortcut_names

inline constexpr std::uint32_t kKeyCodeV = 9;
inline constexpr std::uint32_t kKeyCodeD = 2;
inline constexpr std::uint32_t kControlOptionCommand =
    platform::kHotKeyControl | platform::kHotKeyOption | platform::kHotKeyCommand;  // 0x1900
inline constexpr Shortcut kDefaultToggleOrvane{kKeyCodeV, kControlOptionCommand};
inline constexpr Shortcut kDefaultToggleEclipse{kKeyCodeD, kControlOptionCommand};

}  // namespace orvane

#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace orvane::platform::desktop {

// The shortcuts are stored as Carbon virtual key codes and Carbon modifier masks. Those key
// codes name positions on an ANSI keyboard, not characters, so they map to Linux evdev scan
// codes (also positional); the X key code of an evdev code is that code plus 8 on every
// server that uses the evdev keycodes, which is every current one.
namespace carbon {
inline constexpr std::uint32_t kCommand = 0x0100;
inline constexpr std::uint32_t kShift = 0x0200;
inline constexpr std::uint32_t kOption = 0x0800;
inline constexpr std::uint32_t kControl = 0x1000;
inline constexpr std::uint32_t kModifierMask = kCommand | kShift | kOption | kControl;
}  // namespace carbon

// The modifier keys of a chord, by role. command is the Super key, option Alt.
struct LogicalModifiers {
  bool command = false;
  bool shift = false;
  bool option = false;
  bool control = false;
  friend bool operator==(const LogicalModifiers&, const LogicalModifiers&) = default;
};

struct CarbonKeyMapping {
  std::uint32_t carbonKeyCode;
  std::uint16_t evdevCode;
};

class CarbonKeyMap {
 public:
  // Every key a shortcut can use: letters, digits, punctuation, the editing and navigation
  // keys, F1 to F20, the keypad and the ISO and JIS extra keys. Modifier keys are not in it.
  static std::span<const CarbonKeyMapping> table();

  static std::optional<std::uint16_t> evdevCode(std::uint32_t carbonKeyCode);
  static std::optional<std::uint32_t> carbonKeyCode(std::uint16_t evdevCode);
  static std::optional<std::uint8_t> xKeyCode(std::uint32_t carbonKeyCode);
  static std::optional<std::uint32_t> carbonKeyCodeForXKeyCode(std::uint8_t xKeyCode);

  // nullopt when the mask holds a bit other than command, shift, option and control.
  static std::optional<LogicalModifiers> modifiers(std::uint32_t carbonModifiers);
  static std::uint32_t carbonModifiers(const LogicalModifiers& modifiers);
};

}  // namespace orvane::platform::desktop

/*
 * Converts shortcuts between their stored JSON text and values, and between hot-key codes and what
 * a menu shows. kKeyNames is a compile-time table indexed by key code. It is filled from a run of
 * layout positions starting at 0, then from single named entries; codes not named stay empty.
 * fromJson parses with a bounded parser, reads both members through memberAsCode, and then applies
 * isValid. keyEquivalent pairs the table name with menuModifierFlags, which maps each of the four
 * hot-key modifier bits to its menu flag and drops any other bits.
 */
#include "Orvane/Shell/Shortcut.h"

#include <array>
#include <nlohmann/json.hpp>

#include "Platform/BoundedJson.h"

namespace orvane {

namespace {

// What each key of the ANSI layout shows, by virtual key code.
constexpr std::array<std::string_view, 128> kKeyNames = [] {
  // The array is value-initialised, so every code that the loops and assignments below skip names
  // nothing.
  std::array<std::string_view, 128> names{};
  // Position i in this list is key code i; its empty entries are codes with no name.
  constexpr std::string_view letters[] = {"a", "s", "d", "f", "h", "g", "z", "x", "c", "v", "", "b",
                                          "q", "w", "e", "r", "y", "t", "1", "2", "3", "4", "6", "5",
                                          "=", "9", "7", "-", "8", "0", "]", "o", "u", "[", "i", "p",
                                          "Return", "l", "j", "'", "k", ";", "\\", ",", "/", "n", "m",
                                          ".", "Tab", "Space", "`", "Delete", "", "Escape"};
  for (std::size_t i = 0; i < std::size(letters); ++i) names[i] = letters[i];
  names[65] = "Keypad .";
  names[67] = "Keypad *";
  names[69] = "Keypad +";
  names[71] = "Clear";
  names[75] = "Keypad /";
  names[76] = "Enter";
  names[78] = "Keypad -";
  names[81] = "Keypad =";
  constexpr std::string_view keypadDigits[] = {"Keypad 0", "Keypad 1", "Keypad 2", "Keypad 3", "Keypad 4",
                                               "Keypad 5", "Keypad 6", "Keypad 7"};
  // Keypad 0 through 7 take codes 82 to 89; Keypad 8 and 9 follow at 91 and 92.
  for (std::size_t i = 0; i < std::size(keypadDigits); ++i) names[82 + i] = keypadDigits[i];
  names[91] = "Keypad 8";
  names[92] = "Keypad 9";
  names[96] = "F5";
  names[97] = "F6";
  names[98] = "F7";
  names[99] = "F3";
  names[100] = "F8";
  names[101] = "F9";
  names[103] = "F11";
  names[105] = "F13";
  names[106] = "F16";
  names[107] = "F14";
  names[109] = "F10";
  names[111] = "F12";
  names[113] = "F15";
  names[114] = "Help";
  names[115] = "Home";
  names[116] = "Page Up";
  names[117] = "Forward Delete";
  names[118] = "F4";
  names[119] = "End";
  names[120] = "F2";
  names[121] = "Page Down";
  names[122] = "F1";
  names[123] = "Left";
  names[124] = "Right";
  names[125] = "Down";
  names[126] = "Up";
  return names;
}();

std::optional<std::uint32_t> memberAsCode(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end()) return std::nullopt;
  if (it->is_number_unsigned()) {
    const auto value = it->get<std::uint64_t>();
    // Example: 4294967296 (2^32) is refused instead of wrapping to 0 in the cast.
    if (value > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::uint32_t>(value);
  }
  if (it->is_number_integer()) {
    const auto value = it->get<std::int64_t>();
    // Negative values such as -1 are refused instead of turning into 0xFFFFFFFF.
    if (value < 0 || value > 0xFFFFFFFFLL) return std::nullopt;
    return static_cast<std::uint32_t>(value);
  }
  // Floats, strings, booleans and null are refused, so 9.0 does not read as key code 9.
  return std::nullopt;
}

}  // namespace

std::string Shortcut::json() const {
  return nlohmann::json{{"carbonKeyCode", carbonKeyCode}, {"carbonModifiers", carbonModifiers}}.dump();
}

std::optional<Shortcut> Shortcut::fromJson(std::string_view text) {
  // Stored in the preferences, which other programs may write: nesting bounded.
  const auto parsed = platform::parseBoundedJson(text);
  if (!parsed.is_object()) return std::nullopt;
  const auto keyCode = memberAsCode(parsed, "carbonKeyCode");
  const auto modifiers = memberAsCode(parsed, "carbonModifiers");
  // Both members must be present; extra members are ignored.
  if (!keyCode || !modifiers) return std::nullopt;
  const Shortcut shortcut{*keyCode, *modifiers};
  // Rejects key codes above 127 and modifier bits outside the four known ones.
  if (!shortcut.isValid()) return std::nullopt;
  return shortcut;
}

platform::KeyEquivalent Shortcut::keyEquivalent() const {
  return platform::KeyEquivalent{keyEquivalentName(carbonKeyCode), menuModifierFlags(carbonModifiers)};
}

std::uint32_t menuModifierFlags(std::uint32_t carbonModifiers) {
  std::uint32_t flags = 0;
  if (carbonModifiers & platform::kHotKeyCommand) flags |= platform::kModifierCommand;
  if (carbonModifiers & platform::kHotKeyShift) flags |= platform::kModifierShift;
  if (carbonModifiers & platform::kHotKeyOption) flags |= platform::kModifierOption;
  if (carbonModifiers & platform::kHotKeyControl) flags |= platform::kModifierControl;
  return flags;
}

std::string keyEquivalentName(std::uint32_t carbonKeyCode) {
  // Codes past the table give an empty name, the same as unused slots.
  if (carbonKeyCode >= kKeyNames.size()) return {};
  return std::string(kKeyNames[carbonKeyCode]);
}

}  // namespace orvane

#pragma once

#include <cstdint>
#include <optional>
#include <string>

typedef struct _XDisplay Display;

namespace orvane::platform::desktop {

// What the keys show in the keyboard layout in use now (the XKB group the user has switched
// to), for naming a shortcut stored by key position: the key at Carbon code 0x06 types "z" on a
// US layout and "y" on a German one.
class X11KeyboardLayout {
 public:
  // The display must outlive this object.
  explicit X11KeyboardLayout(Display* display) : display_(display) {}

  // The character the key types without modifiers ("v", "ä", "ф", ",", "^" for a dead key),
  // as UTF-8; nullopt for a key that types no visible character (function, navigation and
  // keypad keys, space, Return) and for a code without a key.
  std::optional<std::string> keyCharacter(std::uint32_t carbonKeyCode) const;

  // The character of a key symbol, by the same rule.
  std::optional<std::string> characterOf(unsigned long keysym) const;

 private:
  Display* display_;
};

}  // namespace orvane::platform::desktop

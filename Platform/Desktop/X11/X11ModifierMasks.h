#pragma once

#include <cstdint>
#include <optional>

#include "Platform/Desktop/X11/CarbonKeyMap.h"

typedef struct _XDisplay Display;

namespace orvane::platform::desktop {

// Where the server's modifier mapping puts the keys a shortcut's modifiers stand for: command is
// Super, option Alt, control Control, shift Shift. The grabs and the shortcut recorder read the
// same mapping, so that a chord is recorded as it will be grabbed.
struct X11ModifierMasks {
  unsigned super = 0;
  unsigned alt = 0;
  unsigned numLock = 0;

  // The server's current mapping; the usual assignment (Mod4, Mod1, Mod2) for a modifier the
  // mapping does not name.
  static X11ModifierMasks read(Display* display);

  // The X modifier state of a Carbon modifier mask; nullopt for a bit other than command, shift,
  // option and control.
  std::optional<unsigned> xModifiers(std::uint32_t carbonModifiers) const;
  // The modifiers of an X modifier state (a key or button event's state); the locks and every
  // other modifier count for nothing.
  LogicalModifiers logicalModifiers(unsigned xState) const;
  // The same as a Carbon modifier mask.
  std::uint32_t carbonModifiers(unsigned xState) const;
};

}  // namespace orvane::platform::desktop

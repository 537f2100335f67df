/*
 * Translates between the Carbon modifier masks stored with shortcuts and X modifier state, using
 * the bits where the server's modifier map puts Super, Alt and NumLock. read builds the masks once
 * from the map; the other methods only apply them and ask the server nothing.
 */
#include "Platform/Desktop/X11/X11ModifierMasks.h"

#include "Platform/Desktop/X11/CarbonKeyMap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace orvane::platform::desktop {

X11ModifierMasks X11ModifierMasks::read(Display* display) {
  X11ModifierMasks masks;
  if (XModifierKeymap* map = XGetModifierMapping(display)) {
    for (int modifier = 0; modifier < 8; ++modifier) {
      for (int i = 0; i < map->max_keypermod; ++i) {
        // Zero entries are unused slots; each modifier has max_keypermod of them.
        const KeyCode code = map->modifiermap[modifier * map->max_keypermod + i];
        if (code == 0) continue;
        const KeySym sym = XkbKeycodeToKeysym(display, code, 0, 0);
        const unsigned bit = 1u << modifier;
        // Keys are matched by their base symbol in group 0, level 0. A modifier that holds both a
        // Super and an Alt key ends up in both masks.
        if (sym == XK_Super_L || sym == XK_Super_R) masks.super |= bit;
        if (sym == XK_Alt_L || sym == XK_Alt_R) masks.alt |= bit;
        if (sym == XK_Num_Lock) masks.numLock |= bit;
      }
    }
    XFreeModifiermap(map);
  }
  // With no matching key, or no map at all, the usual bits apply: Mod4, Mod1 and Mod2.
  if (!masks.super) masks.super = Mod4Mask;
  if (!masks.alt) masks.alt = Mod1Mask;
  if (!masks.numLock) masks.numLock = Mod2Mask;
  return masks;
}

std::optional<unsigned> X11ModifierMasks::xModifiers(std::uint32_t carbonModifiers) const {
  const auto logical = CarbonKeyMap::modifiers(carbonModifiers);
  if (!logical) return std::nullopt;
  // Example: command plus shift, with Super on Mod4, gives 0x40 | 0x01 = 0x41.
  return (logical->command ? super : 0) | (logical->shift ? ShiftMask : 0) | (logical->option ? alt : 0) |
         (logical->control ? ControlMask : 0);
}

LogicalModifiers X11ModifierMasks::logicalModifiers(unsigned xState) const {
  return LogicalModifiers{
      .command = (xState & super) != 0,
      .shift = (xState & ShiftMask) != 0,
      .option = (xState & alt) != 0,
      .control = (xState & ControlMask) != 0,
  };
}

std::uint32_t X11ModifierMasks::carbonModifiers(unsigned xState) const {
  // Goes through logicalModifiers, so the locks and any unmapped bits drop out before conversion.
  return CarbonKeyMap::carbonModifiers(logicalModifiers(xState));
}

}  // namespace orvane::platform::desktop

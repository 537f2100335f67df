#include "Platform/Desktop/X11/X11KeyboardLayout.h"

#include <langinfo.h>

#include <array>
#include <cstring>

#include "Platform/Desktop/X11/CarbonKeyMap.h"
#include "Platform/Unicode.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace orvane::platform::desktop {

namespace {

bool visible(std::uint32_t codePoint) {
  return codePoint > 0x20 && codePoint != 0x7F && !(codePoint >= 0x80 && codePoint <= 0xA0) &&
         !(codePoint >= 0xD800 && codePoint < 0xE000) && codePoint <= 0x10FFFF;
}

}  // namespace

std::optional<std::string> X11KeyboardLayout::characterOf(unsigned long keysym) const {
  // Latin-1 key symbols are their code points; Unicode ones carry theirs above 0x1000000.
  std::optional<std::uint32_t> codePoint;
  if (keysym < 0x100) codePoint = static_cast<std::uint32_t>(keysym);
  if (keysym >= 0x1000000 && keysym <= 0x110FFFF) codePoint = static_cast<std::uint32_t>(keysym - 0x1000000);
  if (codePoint) {
    if (!visible(*codePoint)) return std::nullopt;
    std::string text;
    platform::appendUtf8(text, *codePoint);
    return text;
  }
  // From 0xFF00 on: function, editing, cursor, keypad and modifier keys.
  if (keysym >= 0xFF00) return std::nullopt;
  // The older national sets (Cyrillic, Greek, Latin-2…) and the dead keys: Xlib's own
  // conversion, which writes the locale's encoding; only a UTF-8 locale gives a usable text.
  if (display_ == nullptr || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) return std::nullopt;
  std::array<char, 16> buffer{};
  int extra = 0;
  KeySym sym = keysym;
  const int length = XkbTranslateKeySym(display_, &sym, 0, buffer.data(), static_cast<int>(buffer.size()), &extra);
  if (length <= 0 || extra != 0) return std::nullopt;
  std::string text(buffer.data(), static_cast<std::size_t>(length));
  if (!platform::isValidUtf8(text) || platform::characterCount(text) != 1) return std::nullopt;
  if (static_cast<unsigned char>(text[0]) <= 0x20 || text[0] == 0x7F) return std::nullopt;
  return text;
}

std::optional<std::string> X11KeyboardLayout::keyCharacter(std::uint32_t carbonKeyCode) const {
  if (display_ == nullptr) return std::nullopt;
  const auto keyCode = CarbonKeyMap::xKeyCode(carbonKeyCode);
  if (!keyCode) return std::nullopt;
  XkbStateRec state{};
  const int group = XkbGetState(display_, XkbUseCoreKbd, &state) == Success ? state.group : 0;
  const KeySym sym = XkbKeycodeToKeysym(display_, *keyCode, group, 0);
  if (sym == NoSymbol) return std::nullopt;
  return characterOf(sym);
}

}  // namespace orvane::platform::desktop

/*
 * Loads an XKB keymap onto the core keyboard for a test and restores the US map and group 0 on
 * destruction; each load waits with XSync so the server has applied it.
 */
#include "TestKeymap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XKBstr.h>

namespace orvane::test {

namespace {

bool load(Display* display, const char* symbols) {
  XkbComponentNamesRec names{};
  names.keycodes = const_cast<char*>("evdev+aliases(qwerty)");
  names.types = const_cast<char*>("complete");
  names.compat = const_cast<char*>("complete");
  names.symbols = const_cast<char*>(symbols);
  XkbDescPtr desc = XkbGetKeyboardByName(display, XkbUseCoreKbd, &names, XkbGBN_AllComponentsMask,
                                         XkbGBN_AllComponentsMask & ~XkbGBN_GeometryMask, True);
  if (desc == nullptr) return false;
  XkbFreeKeyboard(desc, XkbAllComponentsMask, True);
  XSync(display, False);
  return true;
}

}  // namespace

TestKeymap::TestKeymap(Display* display, const char* symbols) : display_(display) {
  loaded_ = load(display_, symbols);
}

TestKeymap::~TestKeymap() {
  // The group is reset first so the restored US map starts on its only group.
  lockGroup(0);
  load(display_, "pc+us+inet(evdev)");
}

void TestKeymap::lockGroup(unsigned group) {
  XkbLockGroup(display_, XkbUseCoreKbd, group);
  XSync(display_, False);
}

}  // namespace orvane::test

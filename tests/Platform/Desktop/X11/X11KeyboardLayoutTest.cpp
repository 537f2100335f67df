#include "Platform/Desktop/X11/X11KeyboardLayout.h"

#include <gtest/gtest.h>

#include "../TestKeymap.h"
#include "../XvfbTest.h"

#include <X11/keysym.h>

namespace orvane::platform::desktop {
namespace {

using namespace std::chrono_literals;
using X11KeyboardLayoutTest = test::XvfbTest;

using Expected = std::optional<std::string>;

TEST_F(X11KeyboardLayoutTest, KeysAreNamedByTheGroupInUse) {
  X11KeyboardLayout layout(connection_->display());
  test::TestKeymap keymap(client_, "pc+us+de:2+ru:3+inet(evdev)");
  ASSERT_TRUE(keymap.loaded());
  // The keymap's change reaches the services' connection: a round trip reads the server's notes
  // of it, and Xlib's lookups refresh their map from them.
  syncServices();

  struct Case {
    std::uint32_t carbon;
    Expected us, de, ru;
  };
  // By position: Z, V, semicolon, grave, comma; then keys that type nothing visible.
  const Case cases[] = {
      {0x06, "z", "y", "я"},
      {0x09, "v", "v", "м"},
      {0x29, ";", "ö", "ж"},
      {0x32, "`", "^", "ё"},  // German: a dead circumflex
      {0x2B, ",", ",", "б"},
      {0x31, {}, {}, {}},  // space
      {0x24, {}, {}, {}},  // Return
      {0x60, {}, {}, {}},  // F5
      {0x53, {}, {}, {}},  // keypad 1
      {0x7E, {}, {}, {}},  // up
      {0x37, {}, {}, {}},  // command: no key of its own in the table
  };
  for (unsigned group = 0; group < 3; ++group) {
    keymap.lockGroup(group);
    for (const Case& c : cases) {
      const Expected& expected = group == 0 ? c.us : group == 1 ? c.de : c.ru;
      EXPECT_EQ(layout.keyCharacter(c.carbon), expected) << "carbon " << c.carbon << " group " << group;
    }
  }
}

TEST(X11KeyboardLayoutCharacters, KeySymbolsGiveVisibleCharactersOnly) {
  X11KeyboardLayout layout(nullptr);
  EXPECT_EQ(layout.characterOf(XK_a), Expected("a"));
  EXPECT_EQ(layout.characterOf(XK_adiaeresis), Expected("ä"));
  EXPECT_EQ(layout.characterOf(0x10020AC), Expected("€"));  // a Unicode key symbol
  EXPECT_EQ(layout.characterOf(0x1000301), Expected("\xCC\x81"));  // a combining accent stays itself
  for (unsigned long none : std::initializer_list<unsigned long>{XK_space, XK_nobreakspace, XK_Return, XK_Tab, XK_BackSpace, XK_Escape, XK_F1, XK_KP_1,
                             XK_Shift_L, 0x1000007UL, 0x100D800UL, 0x1FFFFFFUL, 0UL}) {
    EXPECT_EQ(layout.characterOf(none), std::nullopt) << none;
  }
}

}  // namespace
}  // namespace orvane::platform::desktop

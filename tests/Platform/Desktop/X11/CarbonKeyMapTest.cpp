#include "Platform/Desktop/X11/CarbonKeyMap.h"

#include <gtest/gtest.h>

#include <set>

namespace orvane::platform::desktop {
namespace {

TEST(CarbonKeyMapTest, EveryMappedKeyRoundTripsThroughItsXKeyCode) {
  std::set<std::uint32_t> carbon;
  std::set<std::uint16_t> evdev;
  for (const auto& m : CarbonKeyMap::table()) {
    EXPECT_TRUE(carbon.insert(m.carbonKeyCode).second) << "carbon " << m.carbonKeyCode;
    EXPECT_TRUE(evdev.insert(m.evdevCode).second) << "evdev " << m.evdevCode;
    const auto x = CarbonKeyMap::xKeyCode(m.carbonKeyCode);
    ASSERT_TRUE(x) << m.carbonKeyCode;
    EXPECT_EQ(*x, m.evdevCode + 8);
    EXPECT_EQ(CarbonKeyMap::carbonKeyCodeForXKeyCode(*x), m.carbonKeyCode);
  }
  // Every letter, digit and function key a shortcut may use.
  EXPECT_GE(CarbonKeyMap::table().size(), 26u + 10u + 20u);
}

TEST(CarbonKeyMapTest, PositionalKeysLandOnTheirXKeyCodes) {
  struct Case {
    std::uint32_t carbon;
    int x;
  };
  // X key codes of the evdev keymap: V 55, D 40, Return 36, Space 65, Escape 9, Up 111, F1 67.
  for (const Case c : {Case{0x09, 55}, Case{0x02, 40}, Case{0x24, 36}, Case{0x31, 65}, Case{0x35, 9},
                       Case{0x7E, 111}, Case{0x7A, 67}, Case{0x32, 49}, Case{0x90, 233}, Case{0x91, 232}}) {
    EXPECT_EQ(CarbonKeyMap::xKeyCode(c.carbon), std::optional<std::uint8_t>(c.x)) << c.carbon;
  }
  // The modifier keys themselves and codes beyond the table have no mapping.
  for (std::uint32_t code : {0x37u, 0x38u, 0x3Au, 0x3Bu, 0x3Fu, 0x7Fu, 0xFFu, 1000u})
    EXPECT_FALSE(CarbonKeyMap::xKeyCode(code)) << code;
  EXPECT_FALSE(CarbonKeyMap::carbonKeyCodeForXKeyCode(0));
  EXPECT_FALSE(CarbonKeyMap::carbonKeyCodeForXKeyCode(7));
}

TEST(CarbonKeyMapTest, ModifierMasksMapToRolesAndBack) {
  const auto defaults = CarbonKeyMap::modifiers(0x1900);  // control + option + command
  ASSERT_TRUE(defaults);
  EXPECT_EQ(*defaults, (LogicalModifiers{.command = true, .shift = false, .option = true, .control = true}));
  EXPECT_EQ(CarbonKeyMap::modifiers(0x0200), (LogicalModifiers{.shift = true}));
  EXPECT_EQ(CarbonKeyMap::modifiers(0), LogicalModifiers{});
  for (std::uint32_t mask = 0; mask < 16; ++mask) {
    const std::uint32_t carbon = ((mask & 1) ? carbon::kCommand : 0) | ((mask & 2) ? carbon::kShift : 0) |
                                 ((mask & 4) ? carbon::kOption : 0) | ((mask & 8) ? carbon::kControl : 0);
    const auto logical = CarbonKeyMap::modifiers(carbon);
    ASSERT_TRUE(logical);
    EXPECT_EQ(CarbonKeyMap::carbonModifiers(*logical), carbon);
  }
  // Caps Lock, the right-hand modifier bits and event-flag values are refused.
  for (std::uint32_t odd : {0x0400u, 0x2000u, 0x4000u, 0x8000u, 0x1C0000u, 0x1901u})
    EXPECT_FALSE(CarbonKeyMap::modifiers(odd)) << odd;
}

}  // namespace
}  // namespace orvane::platform::desktop

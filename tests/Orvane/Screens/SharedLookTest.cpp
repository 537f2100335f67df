#include <gtest/gtest.h>

#include "Orvane/Screens/BundleVersion.h"
#include "Orvane/Screens/ColorFromHex.h"
#include "Orvane/Screens/Palette.h"
#include "Platform/Sim/SimSystem.h"

namespace orvane {
namespace {

struct HexCase {
  const char* text;
  int red, green, blue, alpha;  // 0...255
};

class ColorFromHexTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(ColorFromHexTest, ComponentsInUnitsOf255) {
  const HexCase& c = GetParam();
  const platform::Rgba colour = colorFromHex(c.text);
  EXPECT_DOUBLE_EQ(colour.red * 255.0, c.red) << c.text;
  EXPECT_DOUBLE_EQ(colour.green * 255.0, c.green) << c.text;
  EXPECT_DOUBLE_EQ(colour.blue * 255.0, c.blue) << c.text;
  EXPECT_DOUBLE_EQ(colour.alpha * 255.0, c.alpha) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColorFromHexTest,
    ::testing::Values(HexCase{"416390", 65, 99, 144, 255}, HexCase{"#416390", 65, 99, 144, 255},
                      HexCase{"  #416390 \n", 65, 99, 144, 255}, HexCase{"abc", 170, 187, 204, 255},
                      HexCase{"#FFF", 255, 255, 255, 255}, HexCase{"80FF0000", 255, 0, 0, 128},
                      // Five digits, or any other length: the nearly transparent fallback.
                      HexCase{"12345", 1, 1, 0, 1}, HexCase{"", 1, 1, 0, 1}, HexCase{"#", 1, 1, 0, 1},
                      // Not hexadecimal: the value stays 0.
                      HexCase{"ZZZZZZ", 0, 0, 0, 255}, HexCase{"ZZZZZZZZ", 0, 0, 0, 0},
                      // Scanning stops at the first hyphen; eight characters make it ARGB.
                      HexCase{"41-63-90", 0, 0, 65, 0},
                      // The optional 0x prefix of the scan counts towards the length.
                      HexCase{"0x1234", 0, 0x12, 0x34, 255},
                      // Length in user-perceived characters: a flag emoji is one, so this is
                      // three characters whose value is 0xA (red 0, green 0, blue 10 * 17).
                      HexCase{"a\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"
                              "b",
                              0, 0, 170, 255},
                      // An emoji is one character too: four here, so the fallback.
                      HexCase{"a\xF0\x9F\x98\x80"
                              "bc",
                              1, 1, 0, 1}),
    [](const auto& param) { return "Case" + std::to_string(param.index); });

TEST(PaletteTest, ColoursFromTheirTexts) {
  EXPECT_EQ(Palette::onboardingGradientStart(), (platform::Rgba{65 / 255.0, 99 / 255.0, 144 / 255.0, 1}));
  EXPECT_EQ(Palette::onboardingGradientEnd(), (platform::Rgba{32 / 255.0, 69 / 255.0, 116 / 255.0, 1}));
  EXPECT_EQ(Palette::creditsBlue(), (platform::Rgba{63 / 255.0, 151 / 255.0, 246 / 255.0, 1}));
  // Made once: the same object every time.
  EXPECT_EQ(&Palette::creditsBlue(), &Palette::creditsBlue());

  const BrightButtonBackground background = brightButtonBackground();
  EXPECT_EQ(background.base, platform::Rgba::white());
  EXPECT_DOUBLE_EQ(background.leadingStop.alpha, 0.7);
  EXPECT_DOUBLE_EQ(background.trailingStop.alpha, 0.9);
  EXPECT_DOUBLE_EQ(background.leadingStop.green, Palette::systemYellow().green);
  EXPECT_DOUBLE_EQ(background.trailingStop.green, Palette::systemOrange().green);
}

TEST(BundleVersionTest, VersionAndBuildFromTheBundleEmptyWhenMissing) {
  sim::SimBundle bundle;
  bundle.setInfoString("CFBundleShortVersionString", "2.0");
  bundle.setInfoString("CFBundleVersion", "42");
  EXPECT_EQ(shortVersion(bundle), "2.0");
  EXPECT_EQ(buildNumber(bundle), "42");
  bundle.setInfoString("CFBundleVersion", std::nullopt);
  EXPECT_EQ(buildNumber(bundle), "");
}

}  // namespace
}  // namespace orvane

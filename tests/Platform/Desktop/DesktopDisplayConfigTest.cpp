// Gamma over RandR on the private Xvfb. Xvfb keeps a ramp faithfully only while some client
// connection stays open, so every check runs while the test's own connection is open.
#include "Platform/Desktop/DesktopDisplayConfig.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Platform/Desktop/RandrGamma.h"
#include "Platform/Desktop/RandrOutputs.h"
#include "Platform/Desktop/XConnection.h"

using orvane::platform::CGError;
using orvane::platform::kCGErrorIllegalArgument;
using orvane::platform::kCGErrorSuccess;
using namespace orvane::platform::desktop;

namespace {

GammaRamp rampOf(int size, double scale) {
  GammaRamp r;
  for (int i = 0; i < size; ++i) {
    const auto v = static_cast<std::uint16_t>(scale * 65535.0 * i / (size - 1) + 0.5);
    r.red.push_back(v);
    r.green.push_back(static_cast<std::uint16_t>(v / 2));
    r.blue.push_back(v);
  }
  return r;
}

std::vector<float> identity(std::size_t n, float factor = 1.0f) {
  std::vector<float> t(n);
  for (std::size_t i = 0; i < n; ++i) t[i] = factor * static_cast<float>(i) / static_cast<float>(n - 1);
  return t;
}

class DesktopDisplayConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(other.isOpen());
    const auto outputs = readRandrOutputs(other);
    ASSERT_FALSE(outputs.empty());
    output = outputs.front();
    size = otherGamma.size(output.crtc);
    ASSERT_GT(size, 1);
    // Another program's ramp (a night-light tool): what Orvane must give back.
    nightLight = rampOf(size, 0.8);
    ASSERT_TRUE(otherGamma.write(output.crtc, nightLight));
  }

  CGError write(DesktopDisplayConfig& config, float factor, std::size_t n = 256) {
    const auto t = identity(n, factor);
    return config.setTransfer(output.id, static_cast<std::uint32_t>(n), t, t, t);
  }

  XConnection other;  // the test's own connection: "someone else" and the observer
  RandrGamma otherGamma{other};
  RandrOutput output;
  int size = 0;
  GammaRamp nightLight;
};

TEST_F(DesktopDisplayConfigTest, ReadsResampledTablesAndWritesScaledOnesInterpolatedToTheRamp) {
  XConnection x;
  DesktopDisplayConfig config(x);
  std::array<float, 256> r{}, g{}, b{};
  std::uint32_t count = 0;
  ASSERT_EQ(config.getTransfer(output.id, 256, r, g, b, count), kCGErrorSuccess);
  ASSERT_EQ(count, static_cast<std::uint32_t>(std::min(size, 256)));
  EXPECT_NEAR(r[count - 1], 0.8, 1e-4);
  EXPECT_NEAR(g[count - 1], 0.4, 1e-4);

  // Fewer samples than the ramp holds: the first and last still match.
  std::array<float, 16> r16{}, g16{}, b16{};
  ASSERT_EQ(config.getTransfer(output.id, 16, r16, g16, b16, count), kCGErrorSuccess);
  EXPECT_EQ(count, 16u);
  EXPECT_NEAR(r16[0], 0.0, 1e-4);
  EXPECT_NEAR(r16[15], 0.8, 1e-4);

  // 64 samples are spread over the whole ramp.
  ASSERT_EQ(write(config, 0.5f, 64), kCGErrorSuccess);
  const auto now = otherGamma.read(output.crtc);
  ASSERT_TRUE(now);
  EXPECT_EQ(now->red.front(), 0);
  EXPECT_NEAR(now->red.back(), 32768, 1);
  EXPECT_NEAR(now->green[static_cast<std::size_t>(size / 2)], 0.5 * 65535.0 * (size / 2) / (size - 1), 2);
  EXPECT_TRUE(config.holdsWrites());
}

TEST_F(DesktopDisplayConfigTest, RefusesTablesItCannotShowAndUnknownDisplays) {
  XConnection x;
  DesktopDisplayConfig config(x);
  EXPECT_EQ(write(config, 1.5f), kCGErrorIllegalArgument);  // a boost: never clamped to 1.0
  auto negative = identity(256);
  negative[3] = -0.1f;
  EXPECT_EQ(config.setTransfer(output.id, 256, negative, negative, negative), kCGErrorIllegalArgument);
  EXPECT_EQ(config.setTransfer(output.id + 1000, 256, identity(256), identity(256), identity(256)),
            kCGErrorIllegalArgument);
  EXPECT_EQ(config.setTransfer(output.id, 1, identity(2), identity(2), identity(2)), kCGErrorIllegalArgument);
  EXPECT_EQ(otherGamma.read(output.crtc), nightLight);
  EXPECT_FALSE(config.holdsWrites());

  std::array<float, 8> r{}, g{}, b{};
  std::uint32_t count = 7;
  EXPECT_EQ(config.getTransfer(0, 8, r, g, b, count), kCGErrorIllegalArgument);
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(config.isBuiltin(output.id));
  EXPECT_FALSE(config.currentMode(output.id + 1000));
  ASSERT_TRUE(config.currentMode(output.id));
  EXPECT_EQ(config.currentMode(output.id)->pixelWidth, output.pixelWidth);
}

TEST_F(DesktopDisplayConfigTest, RestoreGivesBackOnlyRampsThatStillHoldWhatOrvaneWrote) {
  XConnection x;
  DesktopDisplayConfig config(x);

  // Two writes, then a restore: back to what was there before the first.
  ASSERT_EQ(write(config, 0.9f), kCGErrorSuccess);
  ASSERT_EQ(write(config, 0.6f), kCGErrorSuccess);
  config.restoreColorSyncSettings();
  EXPECT_EQ(otherGamma.read(output.crtc), nightLight);
  EXPECT_FALSE(config.holdsWrites());

  // A second restore with nothing written since touches nothing, not even a ramp set meanwhile.
  const GammaRamp profile = rampOf(size, 0.7);
  ASSERT_TRUE(otherGamma.write(output.crtc, profile));
  config.restoreColorSyncSettings();
  EXPECT_EQ(otherGamma.read(output.crtc), profile);

  // Someone else writes over Orvane's ramp: their ramp stays.
  ASSERT_EQ(write(config, 0.5f), kCGErrorSuccess);
  const GammaRamp theirs = rampOf(size, 0.3);
  ASSERT_TRUE(otherGamma.write(output.crtc, theirs));
  config.restoreColorSyncSettings();
  EXPECT_EQ(otherGamma.read(output.crtc), theirs);

  // ...and when Orvane writes again over theirs, a restore returns to theirs, not to older ramps.
  ASSERT_EQ(write(config, 0.5f), kCGErrorSuccess);
  ASSERT_TRUE(otherGamma.write(output.crtc, nightLight));
  ASSERT_EQ(write(config, 0.4f), kCGErrorSuccess);
  config.restoreColorSyncSettings();
  EXPECT_EQ(otherGamma.read(output.crtc), nightLight);
}

TEST_F(DesktopDisplayConfigTest, TheEndOfTheServiceRestoresWhatItWrote) {
  {
    XConnection x;
    DesktopDisplayConfig config(x);
    ASSERT_EQ(write(config, 0.25f), kCGErrorSuccess);
    EXPECT_NE(otherGamma.read(output.crtc), nightLight);
  }
  EXPECT_EQ(otherGamma.read(output.crtc), nightLight);
}

}  // namespace

// Gamma over RandR on the private Xvfb. Xvfb keeps a ramp faithfully only while some client
// connection stays open, so every check runs while the test's own connection is open.
#include "Platform/Desktop/DesktopDisplayConfig.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "Platform/Desktop/X11/RandrGammaMethod.h"
#include "Platform/Desktop/X11/RandrOutputs.h"
#include "Platform/Desktop/X11/XDisplayHandle.h"

using orvane::platform::DisplayId;
using orvane::platform::TransferFailure;
using orvane::platform::TransferStatus;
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

  TransferStatus write(DesktopDisplayConfig& config, float factor, std::size_t n = 256) {
    const auto t = identity(n, factor);
    return config.setTransfer(output.id, static_cast<std::uint32_t>(n), t, t, t);
  }

  XDisplayHandle other;  // the test's own connection: "someone else" and the observer
  RandrGammaMethod otherGamma{other};
  RandrOutput output;
  int size = 0;
  GammaRamp nightLight;
};

TEST_F(DesktopDisplayConfigTest, ReadsResampledTablesAndWritesScaledOnesInterpolatedToTheRamp) {
  XDisplayHandle x;
  DesktopDisplayConfig config(x, std::make_unique<RandrGammaMethod>(x));
  std::array<float, 256> r{}, g{}, b{};
  std::uint32_t count = 0;
  ASSERT_TRUE(config.getTransfer(output.id, 256, r, g, b, count).ok());
  ASSERT_EQ(count, static_cast<std::uint32_t>(std::min(size, 256)));
  EXPECT_NEAR(r[count - 1], 0.8, 1e-4);
  EXPECT_NEAR(g[count - 1], 0.4, 1e-4);

  // Fewer samples than the ramp holds: the first and last still match.
  std::array<float, 16> r16{}, g16{}, b16{};
  ASSERT_TRUE(config.getTransfer(output.id, 16, r16, g16, b16, count).ok());
  EXPECT_EQ(count, 16u);
  EXPECT_NEAR(r16[0], 0.0, 1e-4);
  EXPECT_NEAR(r16[15], 0.8, 1e-4);

  // 64 samples are spread over the whole ramp.
  ASSERT_TRUE(write(config, 0.5f, 64).ok());
  const auto now = otherGamma.read(output.crtc);
  ASSERT_TRUE(now);
  EXPECT_EQ(now->red.front(), 0);
  EXPECT_NEAR(now->red.back(), 32768, 1);
  EXPECT_NEAR(now->green[static_cast<std::size_t>(size / 2)], 0.5 * 65535.0 * (size / 2) / (size - 1), 2);
  EXPECT_TRUE(config.holdsWrites());
}

TEST_F(DesktopDisplayConfigTest, RefusesTablesItCannotShowAndUnknownDisplays) {
  XDisplayHandle x;
  DesktopDisplayConfig config(x, std::make_unique<RandrGammaMethod>(x));
  const auto unsupported = TransferStatus::failed(TransferFailure::unsupportedTables);
  EXPECT_EQ(write(config, 1.5f), unsupported);  // a boost: never clamped to 1.0
  auto negative = identity(256);
  negative[3] = -0.1f;
  EXPECT_EQ(config.setTransfer(output.id, 256, negative, negative, negative), unsupported);
  EXPECT_EQ(config.setTransfer(output.id + 1000, 256, identity(256), identity(256), identity(256)),
            TransferStatus::failed(TransferFailure::unknownDisplay));
  EXPECT_EQ(config.setTransfer(output.id, 1, identity(2), identity(2), identity(2)), unsupported);
  EXPECT_EQ(otherGamma.read(output.crtc), nightLight);
  EXPECT_FALSE(config.holdsWrites());

  std::array<float, 8> r{}, g{}, b{};
  std::uint32_t count = 7;
  EXPECT_EQ(config.getTransfer(0, 8, r, g, b, count), TransferStatus::failed(TransferFailure::unknownDisplay));
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(config.isBuiltin(output.id));
  EXPECT_FALSE(config.currentMode(output.id + 1000));
  ASSERT_TRUE(config.currentMode(output.id));
  EXPECT_EQ(config.currentMode(output.id)->pixelWidth, output.pixelWidth);
}

TEST_F(DesktopDisplayConfigTest, RestoreGivesBackOnlyRampsThatStillHoldWhatOrvaneWrote) {
  XDisplayHandle x;
  DesktopDisplayConfig config(x, std::make_unique<RandrGammaMethod>(x));

  // Two writes, then a restore: back to what was there before the first.
  ASSERT_TRUE(write(config, 0.9f).ok());
  ASSERT_TRUE(write(config, 0.6f).ok());
  config.restoreColorSyncSettings();
  EXPECT_EQ(otherGamma.read(output.crtc), nightLight);
  EXPECT_FALSE(config.holdsWrites());

  // A second restore with nothing written since touches nothing, not even a ramp set meanwhile.
  const GammaRamp profile = rampOf(size, 0.7);
  ASSERT_TRUE(otherGamma.write(output.crtc, profile));
  config.restoreColorSyncSettings();
  EXPECT_EQ(otherGamma.read(output.crtc), profile);

  // Someone else writes over Orvane's ramp: their ramp stays.
  ASSERT_TRUE(write(config, 0.5f).ok());
  const GammaRamp theirs = rampOf(size, 0.3);
  ASSERT_TRUE(otherGamma.write(output.crtc, theirs));
  config.restoreColorSyncSettings();
  EXPECT_EQ(otherGamma.read(output.crtc), theirs);

  // ...and when Orvane writes again over theirs, a restore returns to theirs, not to older ramps.
  ASSERT_TRUE(write(config, 0.5f).ok());
  ASSERT_TRUE(otherGamma.write(output.crtc, nightLight));
  ASSERT_TRUE(write(config, 0.4f).ok());
  config.restoreColorSyncSettings();
  EXPECT_EQ(otherGamma.read(output.crtc), nightLight);
}

TEST_F(DesktopDisplayConfigTest, TheEndOfTheServiceRestoresWhatItWrote) {
  {
    XDisplayHandle x;
    DesktopDisplayConfig config(x, std::make_unique<RandrGammaMethod>(x));
    ASSERT_TRUE(write(config, 0.25f).ok());
    EXPECT_NE(otherGamma.read(output.crtc), nightLight);
  }
  EXPECT_EQ(otherGamma.read(output.crtc), nightLight);
}

// ---- Above any gamma method ----

// Ramps held in memory (by the test, so that they outlive the service), for the display facts'
// first RandR output: a method that can refuse, fail to read, or keep fewer bits than it was
// given, as some drivers do.
struct MemoryRamps {
  std::vector<GammaMethod::Output> outputs;
  std::map<std::uint32_t, GammaRamp> ramps;
  bool refuseWrites = false;
  bool unreadable = false;
  std::uint16_t keptBits = 0xffff;
  int writes = 0;
};

class MemoryGammaMethod final : public GammaMethod {
 public:
  explicit MemoryGammaMethod(MemoryRamps& m) : m_(m) {}
  std::vector<Output> outputs() override { return m_.outputs; }
  std::optional<GammaRamp> read(std::uint32_t ramp) override {
    if (m_.unreadable || !m_.ramps.contains(ramp)) return std::nullopt;
    return m_.ramps.at(ramp);
  }
  bool write(std::uint32_t ramp, const GammaRamp& values) override {
    ++m_.writes;
    if (m_.refuseWrites || !m_.ramps.contains(ramp) || values.size() != m_.ramps.at(ramp).size()) return false;
    GammaRamp kept = values;
    for (auto* channel : {&kept.red, &kept.green, &kept.blue})
      for (auto& v : *channel) v = static_cast<std::uint16_t>(v & m_.keptBits);
    m_.ramps[ramp] = kept;
    return true;
  }

 private:
  MemoryRamps& m_;
};

class DisplayConfigOverAMethod : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.isOpen());
    const auto outputs = readRandrOutputs(x);
    ASSERT_FALSE(outputs.empty());
    display = outputs.front().id;
    // Two displays mirroring one ramp, and the ramp of a display RandR does not list.
    method.outputs = {{display, 70}, {display + 1000, 70}, {display + 2000, 71}};
    method.ramps = {{70, rampOf(1024, 0.8)}, {71, rampOf(1024, 0.5)}};
    config = std::make_unique<DesktopDisplayConfig>(x, std::make_unique<MemoryGammaMethod>(method));
  }

  TransferStatus write(DisplayId id, float factor) {
    const auto t = identity(256, factor);
    return config->setTransfer(id, 256, t, t, t);
  }

  XDisplayHandle x;
  DisplayId display = 0;
  MemoryRamps method;
  std::unique_ptr<DesktopDisplayConfig> config;
};

TEST_F(DisplayConfigOverAMethod, TablesGoToTheRampTheMethodReachesTheDisplayThrough) {
  ASSERT_TRUE(write(display + 2000, 0.5f).ok());  // no RandR output: the method alone decides
  EXPECT_NEAR(method.ramps.at(71).red.back(), 32768, 1);
  EXPECT_EQ(write(display + 3000, 0.5f), TransferStatus::failed(TransferFailure::unknownDisplay));

  // A display the method reaches through a shared ramp: one ledger entry, one restore.
  const GammaRamp profile = method.ramps.at(70);
  ASSERT_TRUE(write(display, 0.6f).ok());
  ASSERT_TRUE(write(display + 1000, 0.4f).ok());
  config->restoreColorSyncSettings();
  EXPECT_EQ(method.ramps.at(70), profile);
  EXPECT_EQ(method.ramps.at(71), rampOf(1024, 0.5));
}

TEST_F(DisplayConfigOverAMethod, RampsTheMethodCannotReadOrWriteAreRefusedAndNeverRestored) {
  std::array<float, 256> r{}, g{}, b{};
  std::uint32_t count = 9;

  method.refuseWrites = true;
  EXPECT_EQ(write(display, 0.5f), TransferStatus::failed(TransferFailure::refused));
  EXPECT_FALSE(config->holdsWrites());

  method.refuseWrites = false;
  method.unreadable = true;
  EXPECT_EQ(config->getTransfer(display, 256, r, g, b, count), TransferStatus::failed(TransferFailure::refused));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(write(display, 0.5f), TransferStatus::failed(TransferFailure::refused));
  EXPECT_FALSE(config->holdsWrites());

  const int writes = method.writes;
  method.unreadable = false;
  config->restoreColorSyncSettings();
  EXPECT_EQ(method.writes, writes);
}

// A method that keeps fewer bits than it was given still has Orvane's own ramp restored: the
// ledger compares with what the method reported after the write, not with what was sent.
TEST_F(DisplayConfigOverAMethod, RestoreComparesWithWhatTheMethodKeptNotWithWhatWasSent) {
  method.keptBits = 0xff00;
  const GammaRamp profile = method.ramps.at(70);
  ASSERT_TRUE(write(display, 0.7f).ok());
  ASSERT_NE(method.ramps.at(70), profile);
  method.keptBits = 0xffff;  // so that the restored ramp can be compared whole
  config.reset();             // the end of the service restores, as a restore does
  EXPECT_EQ(method.ramps.at(70), profile);
}

}  // namespace

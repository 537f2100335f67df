/*
 * Checks the helpers that turn raw system facts into host details: formatting and parsing
 * operating system versions, reading a model name from kernel bytes, and the macOS and Linux host
 * info classes. Those classes take simulated system info and bundle objects by shared pointer. The
 * Mac test changes the simulation after construction and sees the new values.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Platform/Sim/SimSystem.h"
#include "Tallymere/HostInfo.h"

namespace tallymere {
namespace {

using orvane::sim::SimBundle;
using orvane::sim::SimSystemInfo;

TEST(OperatingSystemVersionTest, PatchZeroIsLeftOut) {
  // The patch is dropped only when it is zero; a two-digit minor such as 10 is kept as written.
  EXPECT_EQ(osVersionString({15, 0, 0}), "15.0");
  EXPECT_EQ(osVersionString({14, 2, 1}), "14.2.1");
  EXPECT_EQ(osVersionString({6, 10, 0}), "6.10");

  struct Case {
    const char* text;
    std::optional<OperatingSystemVersion> version;
  };
  // Parsing takes up to three leading numbers and ignores any suffix; a single number gets zero
  // minor and patch, and text without a leading number gives nullopt.
  const Case cases[] = {
      {"14.5", OperatingSystemVersion{14, 5, 0}},
      {"6.1.0-18-amd64", OperatingSystemVersion{6, 1, 0}},
      {"15", OperatingSystemVersion{15, 0, 0}},
      {"5.15.153.1-microsoft-standard-WSL2", OperatingSystemVersion{5, 15, 153}},
      {"linux", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& k : cases) EXPECT_EQ(parseVersionNumbers(k.text), k.version) << k.text;
}

TEST(DeviceModelNameTest, ReadsTheKernelTextUpToItsNul) {
  SimSystemInfo system;
  system.setHardwareModel("MacBookPro18,1");
  EXPECT_EQ(deviceModelName(system, "hw.model"), "MacBookPro18,1");
  EXPECT_EQ(deviceModelName(system, "kern.unknown"), std::nullopt);
  system.setHardwareModel(std::nullopt);
  EXPECT_EQ(deviceModelName(system, "hw.model"), std::nullopt);

  struct Case {
    std::vector<char> bytes;
    std::optional<std::string> model;
  };
  // Only bytes before the first NUL count, and an empty result is nullopt; an invalid byte such as
  // 0xFF becomes the UTF-8 replacement character EF BF BD.
  const Case cases[] = {
      {{'M', 'a', 'c', '\0', 'x', '\0'}, "Mac"},
      {{'\0'}, std::nullopt},
      {{}, std::nullopt},
      {{'M', '\xFF', '\0'}, "M\xEF\xBF\xBD"},
  };
  for (const auto& k : cases) {
    system.setRawHardwareModel(k.bytes);
    EXPECT_EQ(deviceModelName(system, "hw.model"), k.model);
  }
}

TEST(MacHostInfoTest, ReportsAMacsTexts) {
  auto system = std::make_shared<SimSystemInfo>();
  auto bundle = std::make_shared<SimBundle>();
  // Only the numbers are taken from this version text; the build part is dropped.
  system->setOperatingSystemVersionString("Version 15.0 (Build 24A335)");
  bundle->setInfoString("CFBundleIdentifier", "com.example.app");
  MacHostInfo host(system, bundle);

  EXPECT_EQ(host.platform(), "macos");
  EXPECT_EQ(host.systemName(), "macOS");
  EXPECT_EQ(host.deviceManufacturer(), "Apple");
  EXPECT_EQ(host.osVersionString(), "15.0");
  EXPECT_EQ(host.hardwareModel(), "Mac15,7");
  EXPECT_EQ(host.machine(), "arm64");
  EXPECT_EQ(host.bundleIdentifier(), "com.example.app");
  EXPECT_EQ(host.shortVersion(), "1.0.0");
  EXPECT_EQ(host.buildNumber(), "1");
  system->setLocaleIdentifier("de_DE");
  system->setTimeZoneIdentifier("America/New_York");
  EXPECT_EQ(host.localeIdentifier(), "de_DE");
  EXPECT_EQ(host.timeZoneIdentifier(), "America/New_York");

  system->setOperatingSystemVersionString("Version 14.2.1 (Build 23C71)");
  // An empty machine string is reported as nullopt, not as empty text.
  system->setMachine("");
  EXPECT_EQ(host.osVersionString(), "14.2.1");
  EXPECT_EQ(host.machine(), std::nullopt);
}

TEST(LinuxHostInfoTest, MapsTheSystemsFactsToTheSameForms) {
  auto system = std::make_shared<SimSystemInfo>();
  auto bundle = std::make_shared<SimBundle>();
  system->setKernelRelease("6.1.0-18-amd64");
  system->setHardwareModel("21HM");
  system->setMachine("x86_64");
  system->setLocaleIdentifier("de_DE");
  system->setTimeZoneIdentifier("Asia/Tokyo");
  const LinuxHostInfo host(system, bundle);
  EXPECT_EQ(host.platform(), "linux");
  EXPECT_EQ(host.systemName(), "Linux");
  // Kernel release 6.1.0-18-amd64 parses to 6.1.0 and prints as 6.1, since the patch is zero.
  EXPECT_EQ(host.osVersionString(), "6.1");
  EXPECT_EQ(host.deviceManufacturer(), "Apple");  // the simulated machine's vendor
  EXPECT_EQ(host.hardwareModel(), "21HM");
  EXPECT_EQ(host.machine(), "x86_64");
  EXPECT_EQ(host.localeIdentifier(), "de_DE");
  EXPECT_EQ(host.timeZoneIdentifier(), "Asia/Tokyo");
  EXPECT_EQ(host.bundleIdentifier(), "com.quillmoss.orvane");

  // A bare machine: nothing invented.
  system->setKernelRelease("");
  system->setHardwareModel(std::nullopt);
  system->setMachine("");
  const LinuxHostInfo bare(system, bundle);
  // An empty release still yields a version, 0.0, while the missing model and the empty machine
  // stay nullopt.
  EXPECT_EQ(bare.osVersionString(), "0.0");
  EXPECT_EQ(bare.hardwareModel(), std::nullopt);
  EXPECT_EQ(bare.machine(), std::nullopt);
}

}  // namespace
}  // namespace tallymere

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "Platform/Sim/SimSystem.h"
#include "Tallymere/HostInfo.h"
#include "support/TemporaryFolder.h"

namespace tallymere {
namespace {

namespace fs = std::filesystem;
using orvane::sim::SimBundle;
using orvane::sim::SimSystemInfo;
using orvane::testing::TemporaryFolder;

TEST(OperatingSystemVersionTest, PatchZeroIsLeftOut) {
  EXPECT_EQ(osVersionString({15, 0, 0}), "15.0");
  EXPECT_EQ(osVersionString({14, 2, 1}), "14.2.1");
  EXPECT_EQ(osVersionString({6, 10, 0}), "6.10");

  struct Case {
    const char* text;
    std::optional<OperatingSystemVersion> version;
  };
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
  host.setLocaleIdentifier("de_DE");
  host.setTimeZoneIdentifier("America/New_York");
  EXPECT_EQ(host.localeIdentifier(), "de_DE");
  EXPECT_EQ(host.timeZoneIdentifier(), "America/New_York");

  system->setOperatingSystemVersionString("Version 14.2.1 (Build 23C71)");
  system->setMachine("");
  EXPECT_EQ(host.osVersionString(), "14.2.1");
  EXPECT_EQ(host.machine(), std::nullopt);
}

class LinuxHostInfoTest : public ::testing::Test {
 protected:
  void write(const fs::path& relative, const std::string& text) const {
    fs::create_directories((root.path() / relative).parent_path());
    std::ofstream(root.path() / relative, std::ios::binary) << text;
  }

  LinuxHostInfo make() {
    return LinuxHostInfo(system, bundle, root.path(), [this](const char* name) -> std::optional<std::string> {
      if (auto it = environment.find(name); it != environment.end()) return it->second;
      return std::nullopt;
    });
  }

  TemporaryFolder root;
  std::shared_ptr<SimSystemInfo> system = std::make_shared<SimSystemInfo>();
  std::shared_ptr<SimBundle> bundle = std::make_shared<SimBundle>();
  std::map<std::string, std::string> environment;
};

TEST_F(LinuxHostInfoTest, ReportsTheHostsOwnFactsInTheSameForms) {
  write("proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
  write("sys/class/dmi/id/sys_vendor", "LENOVO\n");
  system->setHardwareModel("21HM");
  system->setMachine("x86_64");
  const auto host = make();
  EXPECT_EQ(host.platform(), "linux");
  EXPECT_EQ(host.systemName(), "Linux");
  EXPECT_EQ(host.osVersionString(), "6.1");
  EXPECT_EQ(host.deviceManufacturer(), "LENOVO");
  EXPECT_EQ(host.hardwareModel(), "21HM");
  EXPECT_EQ(host.machine(), "x86_64");

  // A bare machine: nothing invented.
  TemporaryFolder empty;
  system->setHardwareModel(std::nullopt);
  const LinuxHostInfo bare(system, bundle, empty.path(), [](const char*) { return std::nullopt; });
  EXPECT_EQ(bare.deviceManufacturer(), std::nullopt);
  EXPECT_EQ(bare.hardwareModel(), std::nullopt);
  EXPECT_EQ(bare.localeIdentifier(), "en_US_POSIX");
  EXPECT_EQ(bare.timeZoneIdentifier(), "UTC");
}

TEST_F(LinuxHostInfoTest, LocaleFromTheEnvironment) {
  struct Case {
    std::map<std::string, std::string> variables;
    const char* locale;
  };
  const Case cases[] = {
      {{{"LANG", "de_DE.UTF-8"}}, "de_DE"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR@euro"}}, "fr_FR"},
      {{{"LANG", "de_DE"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "pt_BR.ISO-8859-1"}}, "pt_BR"},
      {{{"LANG", "de_DE"}, {"LC_ALL", ""}}, "de_DE"},
      {{{"LANG", "C.UTF-8"}}, "en_US_POSIX"},
      {{{"LC_ALL", "POSIX"}}, "en_US_POSIX"},
      {{}, "en_US_POSIX"},
  };
  for (const auto& k : cases) {
    environment = k.variables;
    EXPECT_EQ(make().localeIdentifier(), k.locale);
  }
}

TEST_F(LinuxHostInfoTest, TimeZoneFromTZTheLocaltimeLinkOrTheTimezoneFile) {
  write("etc/timezone", "Europe/Paris\n");
  EXPECT_EQ(make().timeZoneIdentifier(), "Europe/Paris");

  fs::create_symlink("/usr/share/zoneinfo/Asia/Tokyo", root.path() / "etc/localtime");
  EXPECT_EQ(make().timeZoneIdentifier(), "Asia/Tokyo");

  struct Case {
    const char* tz;
    const char* zone;
  };
  const Case cases[] = {
      {"America/Chicago", "America/Chicago"},
      {":Europe/Berlin", "Europe/Berlin"},
      {"/usr/share/zoneinfo/posix/Australia/Sydney", "Australia/Sydney"},
      {"/etc/some-file", "Asia/Tokyo"},
      {"", "Asia/Tokyo"},
  };
  for (const auto& k : cases) {
    environment["TZ"] = k.tz;
    EXPECT_EQ(make().timeZoneIdentifier(), k.zone) << k.tz;
  }
}

}  // namespace
}  // namespace tallymere

/*
 * Tests LinuxSystemInfo and FileBundle against a fresh temporary directory that stands in for the
 * filesystem root, with environment lookups injected as a callback. Each fixture test writes only
 * the files it needs, builds the object on that root, and checks what is read back and what falls
 * back to a default when a file is missing or malformed. Other tests check the fixed shape of
 * generated UUIDs, the autostart mark, and a bundle's info keys and resource lookup.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "Platform/Host/LinuxSystemInfo.h"
#include "Platform/Host/ResourcesFolder.h"

namespace fs = std::filesystem;
using orvane::platform::host::FileBundle;
using orvane::platform::host::LinuxSystemInfo;

namespace {

// Each test gets its own root named from the process id and the test name, so two tests or two
// runs in parallel never share files.
class FakeRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("orvane-sysinfo-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears leftovers from an earlier run that stopped before TearDown ran.
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  // Paths are relative to root, and parent folders are created first. Binary mode writes the text
  // byte for byte, with no newline translation.
  void write(const fs::path& relative, const std::string& text) {
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative, std::ios::binary) << text;
  }
  fs::path root;
};

// Trailing newlines are stripped, btime is found among other /proc/stat lines, and the system name
// comes from the quoted PRETTY_NAME value.
TEST_F(FakeRoot, ReadsModelBootTimeAndSystemName) {
  write("sys/class/dmi/id/product_name", "ThinkPad X1 Carbon\n");
  write("proc/stat", "cpu  1 2 3\nbtime 1740830000\nprocesses 12\n");
  write("etc/os-release", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
  LinuxSystemInfo info(root);

  auto model = info.sysctlByName("hw.model");
  ASSERT_TRUE(model);
  EXPECT_EQ(std::string(model->data()), "ThinkPad X1 Carbon");
  // The model is a character buffer whose last element is its terminating NUL, so data() can be
  // read as a C string.
  EXPECT_EQ(model->back(), '\0');
  EXPECT_FALSE(info.sysctlByName("kern.other"));

  ASSERT_TRUE(info.bootTime());
  EXPECT_EQ(orvane::platform::secondsSince1970(*info.bootTime()), 1740830000.0);
  EXPECT_EQ(info.operatingSystemVersionString(), "Debian GNU/Linux 12 (bookworm)");
}

// A blank product name and a non-numeric btime give no value at all. Without os-release, the
// system name falls back to the plain word "Linux".
TEST_F(FakeRoot, MissingFactsAreAbsentNotInvented) {
  write("sys/class/dmi/id/product_name", "\n");
  write("proc/stat", "cpu 1 2 3\nbtime garbage\n");
  LinuxSystemInfo info(root);
  EXPECT_FALSE(info.sysctlByName("hw.model"));
  EXPECT_FALSE(info.bootTime());
  EXPECT_EQ(info.operatingSystemVersionString(), "Linux");
}

TEST_F(FakeRoot, KernelReleaseAndVendor) {
  write("proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
  write("sys/class/dmi/id/sys_vendor", "LENOVO\n");
  write("etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
  LinuxSystemInfo info(root);
  EXPECT_EQ(info.kernelRelease(), "6.1.0-18-amd64");
  EXPECT_EQ(info.hardwareVendor(), "LENOVO");
  // When the kernel release is known, it is appended in parentheses after the pretty name.
  EXPECT_EQ(info.operatingSystemVersionString(), "Debian GNU/Linux 12 (bookworm) (Kernel 6.1.0-18-amd64)");

  // A bare machine: nothing invented.
  const LinuxSystemInfo bare(root / "empty", [](const char*) { return std::nullopt; });
  // On an empty root, the kernel release is an empty string but the vendor is absent. Locale and
  // time zone fall back to fixed defaults.
  EXPECT_EQ(bare.kernelRelease(), "");
  EXPECT_EQ(bare.hardwareVendor(), std::nullopt);
  EXPECT_EQ(bare.localeIdentifier(), "en_US_POSIX");
  EXPECT_EQ(bare.timeZoneIdentifier(), "UTC");
}

class RegionalSettings : public FakeRoot {
 protected:
  // Builds a fresh object on each call, and the lambda reads the map through this at lookup time,
  // so changes made between calls are seen.
  LinuxSystemInfo make() {
    return LinuxSystemInfo(root, [this](const char* name) -> std::optional<std::string> {
      if (auto it = environment.find(name); it != environment.end()) return it->second;
      return std::nullopt;
    });
  }
  std::map<std::string, std::string> environment;
};

TEST_F(RegionalSettings, LocaleFromTheEnvironment) {
  struct Case {
    std::map<std::string, std::string> variables;
    const char* locale;
  };
  // The order is LC_ALL, then LC_MESSAGES, then LANG, and an empty LC_ALL counts as unset. The
  // codeset after '.' and the modifier after '@' are dropped, and C or POSIX maps to en_US_POSIX.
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

// etc/timezone is used alone at first. The localtime link then overrides it, and TZ overrides both
// when it names a zone.
TEST_F(RegionalSettings, TimeZoneFromTZTheLocaltimeLinkOrTheTimezoneFile) {
  write("etc/timezone", "Europe/Paris\n");
  EXPECT_EQ(make().timeZoneIdentifier(), "Europe/Paris");

  // The link target does not exist under root. The zone name is taken from the target's path after
  // zoneinfo/.
  fs::create_symlink("/usr/share/zoneinfo/Asia/Tokyo", root / "etc/localtime");
  EXPECT_EQ(make().timeZoneIdentifier(), "Asia/Tokyo");

  struct Case {
    const char* tz;
    const char* zone;
  };
  // A leading ':' and a posix/ prefix are stripped. A path outside zoneinfo, or an empty TZ, falls
  // back to the localtime link.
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

// All 50 draws must have the version-4 shape with upper-case hex and a variant digit of 8 to B,
// and no two may be equal.
TEST(LinuxSystemInfo, UuidsAreFreshVersionFourUpperCase) {
  LinuxSystemInfo info;
  const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    auto uuid = info.newUuid();
    EXPECT_TRUE(std::regex_match(uuid, form)) << uuid;
    seen.insert(uuid);
  }
  EXPECT_EQ(seen.size(), 50u);
}

// Only string values are returned, so a numeric key reads as absent. Resources are found by name
// plus extension, and a name that climbs out of the folder with ".." is refused.
TEST_F(FakeRoot, BundleReadsTextKeysAndFindsResourcesInsideItsFolderOnly) {
  write("Info.json",
        R"({"CFBundleShortVersionString": "2.1", "CFBundleVersion": 7, "buildTarget": "debug"})");
  write("hdr_black.mov", "video");
  FileBundle bundle(root);
  EXPECT_EQ(bundle.infoString("CFBundleShortVersionString"), "2.1");
  EXPECT_EQ(bundle.infoString("CFBundleVersion"), std::nullopt);  // not a text
  EXPECT_EQ(bundle.infoString("appInstallSource"), std::nullopt);
  EXPECT_EQ(bundle.resourcePath("hdr_black", "mov"), (root / "hdr_black.mov").string());
  EXPECT_EQ(bundle.resourcePath("missing", "mov"), std::nullopt);
  EXPECT_EQ(bundle.resourcePath("../Info", "json"), std::nullopt);

  // A bundle on a missing folder reports no keys instead of failing.
  FileBundle empty(root / "nowhere");
  EXPECT_EQ(empty.infoString("CFBundleShortVersionString"), std::nullopt);
}

TEST(FileBundle, ShippedResourcesHoldTheVersionKeys) {
  const auto resources = orvane::platform::host::ResourcesFolder::locate();
  // When the real resources folder cannot be found, locate explains why in problem, which is
  // printed with the failure.
  ASSERT_TRUE(resources) << resources.problem;
  FileBundle bundle(resources.path);
  EXPECT_TRUE(bundle.infoString("CFBundleShortVersionString"));
  EXPECT_TRUE(bundle.infoString("CFBundleVersion"));
}

}  // namespace

namespace {

TEST(LinuxSystemInfo, ALaunchByTheSessionIsExactlyTheAutostartEntrysMark) {
  struct Case {
    bool argument;                      // the entry's --autostart
    std::optional<std::string> value;  // ORVANE_AUTOSTART, set by older versions' entries
    bool launched;
  };
  // The session launch counts when --autostart is given or the variable is exactly "1". The values
  // "0", empty and "yes" do not count without the argument.
  for (const Case& c : {Case{true, std::nullopt, true}, Case{false, "1", true}, Case{true, "0", true},
                        Case{false, std::nullopt, false}, Case{false, "0", false}, Case{false, "", false},
                        Case{false, "yes", false}}) {
    const LinuxSystemInfo info(
        "/",
        [&](const char* name) -> std::optional<std::string> {
          // Only the autostart variable is answered. c is captured by reference and is valid for
          // this loop pass.
          return std::string_view(name) == "ORVANE_AUTOSTART" ? c.value : std::nullopt;
        },
        c.argument);
    EXPECT_EQ(info.launchedByLoginSession(), c.launched) << c.argument << " " << c.value.value_or("(unset)");
  }
}

TEST(FileBundle, ItsPathIsTheRunningProgramUnlessGiven) {
  // With one argument, the path is the running program's. A second argument replaces it.
  EXPECT_EQ(FileBundle("nowhere").bundlePath(), FileBundle::currentProgram()->string());
  EXPECT_EQ(FileBundle("nowhere", "/opt/orvane/bin/orvane").bundlePath(), "/opt/orvane/bin/orvane");
}

}  // namespace

/*
 * Tests SettingsFile, which reads settings.json from the given folder. text returns only string
 * values. secret returns a value only when the file's permissions grant nothing beyond its owner.
 * A missing, malformed or too deeply nested file yields nothing for any key.
 */
#include "Platform/Host/SettingsFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TemporaryFolder.h"

namespace fs = std::filesystem;
using orvane::platform::host::SettingsFile;

namespace {

TEST(SettingsFile, ReadsTextsAndGivesSecretsOnlyFromAPrivateFile) {
  orvane::testing::TemporaryFolder folder;
  const auto path = folder.path() / "settings.json";
  std::ofstream(path) << R"({"reportEndpoint": "https://reports.example/", "reportToken": "t0k", "port": 8})";

  // Group read makes the file shared, so texts are still read but every secret is withheld.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  SettingsFile shared(folder.path());
  EXPECT_EQ(shared.text("reportEndpoint"), "https://reports.example/");
  EXPECT_EQ(shared.text("port"), std::nullopt);  // not a text
  EXPECT_FALSE(shared.isPrivate());
  EXPECT_EQ(shared.secret("reportToken"), std::nullopt);

  // With only owner read and write, a fresh SettingsFile gives the token out.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  SettingsFile own(folder.path());
  EXPECT_EQ(own.secret("reportToken"), "t0k");
}

TEST(SettingsFile, MissingOrDamagedFileHoldsNothing) {
  orvane::testing::TemporaryFolder folder;
  EXPECT_EQ(SettingsFile(folder.path()).text("reportEndpoint"), std::nullopt);
  std::ofstream(folder.path() / "settings.json") << "{ not json";
  EXPECT_EQ(SettingsFile(folder.path()).text("reportEndpoint"), std::nullopt);
  // Nested past 64 levels: not read at all.
  std::ofstream(folder.path() / "settings.json")
      << R"({"reportEndpoint": "https://reports.example/", "x": )" << std::string(65, '[') << std::string(65, ']')
      << "}";
  // Sixty-five opening brackets pass the 64-level limit, so even the valid key before them is
  // lost.
  EXPECT_EQ(SettingsFile(folder.path()).text("reportEndpoint"), std::nullopt);
}

}  // namespace

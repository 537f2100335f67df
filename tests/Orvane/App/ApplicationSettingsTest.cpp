/*
 * Checks that ApplicationSettings::fromSettingsFile reads settings.json from a folder. With no
 * file, the support document URL is absent and the maker names are empty. With a file, the support
 * host and address become a document URL and a mailto link, and the second maker's keys fill
 * makers[1] only.
 */
#include "Orvane/App/ApplicationSettings.h"

#include "Platform/Host/SettingsFile.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TemporaryFolder.h"

namespace orvane {
namespace {

TEST(ApplicationSettingsTest, TheScreensSettingsFromTheSettingsFileEmptyWhenMissing) {
  testing::TemporaryFolder folder;
  const auto none = ApplicationSettings::fromSettingsFile(platform::host::SettingsFile(folder.path()));
  EXPECT_EQ(none.support.documentUrl(), std::nullopt);
  EXPECT_EQ(none.about.makers[1].name, "");

  std::ofstream(folder.path() / "settings.json")
      << R"({"supportHost": "support.example", "supportAddress": "help@support.example",
             "productProfileUrl": "https://social.example/p", "makerTwoName": "Grace",
             "makerTwoProfileUrl": "https://social.example/g"})";
  const auto settings = ApplicationSettings::fromSettingsFile(platform::host::SettingsFile(folder.path()));
  const SupportSettings& support = settings.support;
  // The document URL is built from supportHost alone: the https scheme, the host, then the fixed
  // /support/support_v2.json path.
  EXPECT_EQ(support.documentUrl(), "https://support.example/support/support_v2.json");
  EXPECT_EQ(support.mailLink(), "mailto:help@support.example");
  const AboutSettings& about = settings.about;
  EXPECT_EQ(about.productProfileUrl, "https://social.example/p");
  EXPECT_EQ(about.makers[0].name, "");
  EXPECT_EQ(about.makers[1].name, "Grace");
  EXPECT_EQ(about.makers[1].profileUrl, "https://social.example/g");
}

}  // namespace
}  // namespace orvane

/*
 * Checks the free functions supportSettings and aboutSettings against a SettingsFile. A folder
 * without settings.json gives no document URL and empty maker names. A written file fills the
 * support links, the product profile URL and makers[1].
 */
#include "Orvane/App/ScreenSettings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TemporaryFolder.h"

namespace orvane {
namespace {

TEST(ScreenSettingsTest, FromTheSettingsFileEmptyWhenMissing) {
  testing::TemporaryFolder folder;
  const platform::host::SettingsFile none(folder.path());
  EXPECT_EQ(supportSettings(none).documentUrl(), std::nullopt);
  EXPECT_EQ(aboutSettings(none).makers[1].name, "");

  std::ofstream(folder.path() / "settings.json")
      << R"({"supportHost": "support.example", "supportAddress": "help@support.example",
             "productProfileUrl": "https://social.example/p", "makerTwoName": "Grace",
             "makerTwoProfileUrl": "https://social.example/g"})";
  const platform::host::SettingsFile file(folder.path());
  const SupportSettings support = supportSettings(file);
  EXPECT_EQ(support.documentUrl(), "https://support.example/support/support_v2.json");
  EXPECT_EQ(support.mailLink(), "mailto:help@support.example");
  const AboutSettings about = aboutSettings(file);
  EXPECT_EQ(about.productProfileUrl, "https://social.example/p");
  // No key for the first maker is written, so makers[0] keeps an empty name.
  EXPECT_EQ(about.makers[0].name, "");
  EXPECT_EQ(about.makers[1].name, "Grace");
  EXPECT_EQ(about.makers[1].profileUrl, "https://social.example/g");
}

}  // namespace
}  // namespace orvane

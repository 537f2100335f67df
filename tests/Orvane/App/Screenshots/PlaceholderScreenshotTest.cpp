#include <gtest/gtest.h>

#include "Orvane/Shell/ScreenCatalogue.h"
#include "Orvane/Shell/ScreenViewFactory.h"
#include "ScreenshotHarness.h"

namespace orvane::testing {
namespace {

// A screen without a view of its own yet shows its name at its size, in the Theme's colours.
TEST(PlaceholderScreenshot, AScreenWithoutItsViewShowsItsNameAtItsSize) {
  ScreenshotHarness harness;
  const platform::Size size = ScreenCatalogue::of(ScreenKind::onboarding).defaultSize;
  auto view = harness.screenViews().hostScreen(ScreenKind::onboarding, nullptr, size);
  auto window = harness.showInWindow(view, "Placeholder", size);
  const Screenshot shot = harness.capture(*window, "placeholder-onboarding");

  ASSERT_EQ(shot.image.size(), QSize(800, 600));
  EXPECT_FALSE(shot.isBlank());
  EXPECT_TRUE(shot.shows("OnboardingScreen")) << shot.texts.join(", ").toStdString();
  EXPECT_TRUE(colorsNear(shot.at(5, 5), QColor("#ECECEC")));
  EXPECT_GT(shot.inkIn({300, 280, 200, 40}), 20);  // the name, drawn in the middle
  EXPECT_TRUE(std::filesystem::exists(shot.file));
}

}  // namespace
}  // namespace orvane::testing

// The "Orvane" look on the screen for real: the ring light (the look over the ring) over a blue
// backdrop, under a compositing manager. The ring's transparent centre must leave the backdrop
// exactly as it is.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QWindow>

#include "DesktopAppFixture.h"
#include "Orvane/Shell/RingLight.h"
#include "Platform/Desktop/Ui/DesktopWindow.h"
#include "ScreenshotHarness.h"

namespace orvane::testing {
namespace {

TEST(OrvaneLook, TheRingLightsTransparentCentreLeavesTheBackdropAsItIs) {
  QProcess compositor;
  compositor.start("xcompmgr", {});
  ASSERT_TRUE(compositor.waitForStarted()) << "xcompmgr is missing (scripts/setup installs it)";
  DesktopAppFixture app(ORVANE_TEST_RESOURCES, R"({"seenOnboarding": true, "seenV2Onboarding": true})");

  // A plain blue window across the screen, below everything (there is no window manager).
  const QColor blue(48, 96, 192);
  const auto screen = app.platform->screens.mainScreen();
  ASSERT_TRUE(screen);
  platform::WindowInit init;
  init.contentRect = screen->frame();
  init.styleMask = platform::kStyleMaskTitled;
  auto backdrop = app.platform->windows.createWindow(init);
  auto props = backdrop->props();
  props.backgroundColor = {blue.redF(), blue.greenF(), blue.blueF(), 1};
  backdrop->setProps(props);
  backdrop->makeKeyAndOrderFront();
  const QSize size = QGuiApplication::primaryScreen()->size();
  const QPoint onRing(20, size.height() / 2);
  const QPoint centre(size.width() / 2, size.height() / 2);
  QImage shown;
  auto screenShows = [&](QPoint at, auto test) {
    return spinUntil(
        [&] {
          shown = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
          return test(shown.pixelColor(at));
        });
  };
  ASSERT_TRUE(screenShows(onRing, [&](const QColor& c) { return c == blue; }));

  app.delegate().ringLight().toggleRingLight();
  ASSERT_TRUE(app.delegate().ringLight().ringLightWindows().has_value());
  // Once the ring is on the screen, its window (centre included) is.
  ASSERT_TRUE(screenShows(onRing, [&](const QColor& c) { return !colorsNear(c, blue, 8); }));
  std::filesystem::create_directories(ScreenshotHarness::folder());
  shown.save(QString::fromStdString((ScreenshotHarness::folder() / "ring-light-over-backdrop.png").string()));
  EXPECT_EQ(shown.pixelColor(centre), blue);
  EXPECT_EQ(shown.pixelColor(QPoint(size.width() / 3, size.height() / 3)), blue);
  backdrop->close();
  compositor.terminate();
  compositor.waitForFinished();
}

}  // namespace
}  // namespace orvane::testing

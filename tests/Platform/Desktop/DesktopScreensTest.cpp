#include "Platform/Desktop/DesktopScreens.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "DesktopTestSupport.h"
#include "Platform/Desktop/QtMainLoop.h"
#include "Platform/Desktop/X11/RandrOutputs.h"
#include "Platform/Desktop/X11/XDisplayHandle.h"

using namespace std::chrono_literals;
using namespace orvane::platform::desktop;
using orvane::platform::Rect;
using orvane::testing::spinFor;
using orvane::testing::spinUntil;

namespace {

TEST(DesktopScreens, ScreensComeFromQtWithTheirRandrOutputIdsAndNoExtendedRange) {
  QtMainLoop loop;
  XDisplayHandle x;
  DesktopScreens screens(loop, x);
  const auto outputs = readRandrOutputs(x);
  ASSERT_EQ(outputs.size(), 1u);

  const auto all = screens.screens();
  ASSERT_EQ(all.size(), 1u);
  const auto& s = *all.front();
  EXPECT_EQ(s.displayId(), outputs.front().id);
  EXPECT_EQ(s.localizedName(), "screen");  // Xvfb's output has neither maker nor model
  EXPECT_EQ(s.frame(), (Rect{0, 0, 1920, 1080}));
  EXPECT_EQ(s.visibleFrame(), (Rect{0, 0, 1920, 1080}));
  EXPECT_EQ(s.backingScaleFactor(), 1.0);
  EXPECT_EQ(s.edrCurrent(), 1.0);
  EXPECT_EQ(s.edrPotential(), 1.0);
  EXPECT_GT(s.maximumFramesPerSecond(), 0);
  EXPECT_EQ(screens.mainScreen(), all.front());
  // The same handle at every read, and found again by its Qt screen and its id.
  EXPECT_EQ(screens.screens().front(), all.front());
  EXPECT_EQ(screens.screenFor(QGuiApplication::primaryScreen()), all.front());
  EXPECT_EQ(screens.screenWithId(outputs.front().id), all.front());
}

TEST(DesktopScreens, ABurstOfScreenChangesReachesObserversOnce) {
  QtMainLoop loop;
  XDisplayHandle x;
  DesktopScreens screens(loop, x);
  int heard = 0;
  auto observation = screens.observeScreenParameters([&](const auto&) { ++heard; });
  QScreen* screen = QGuiApplication::primaryScreen();
  // One mode switch reaches Qt as several signals.
  Q_EMIT screen->geometryChanged(screen->geometry());
  Q_EMIT screen->availableGeometryChanged(screen->availableGeometry());
  Q_EMIT screen->refreshRateChanged(60);
  Q_EMIT qGuiApp->primaryScreenChanged(screen);
  EXPECT_EQ(heard, 0);  // never inside the call that reported it
  ASSERT_TRUE(spinUntil([&] { return heard > 0; }));
  spinFor(DesktopScreens::kSettleTime * 3 / 1ms * 1ms);
  EXPECT_EQ(heard, 1);

  // A later change is a new notification; a stopped observation hears nothing.
  Q_EMIT screen->geometryChanged(screen->geometry());
  ASSERT_TRUE(spinUntil([&] { return heard == 2; }));
  observation.reset();
  Q_EMIT screen->geometryChanged(screen->geometry());
  spinFor(300ms);
  EXPECT_EQ(heard, 2);
}

}  // namespace

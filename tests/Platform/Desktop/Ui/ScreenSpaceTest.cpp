#include "Platform/Desktop/Ui/ScreenSpace.h"

#include <gtest/gtest.h>

using orvane::platform::Point;
using orvane::platform::Rect;
using orvane::platform::desktop::ScreenSpace;

namespace {

struct Case {
  const char* what;
  QRect primary;    // desktop coordinates, y down
  QRect desktop;    // a rectangle in desktop coordinates...
  Rect global;      // ...and the same one in global points, y up
};

// Two screens of different sizes: a 1920x1080 primary and a 2560x1440 monitor, arranged the
// ways people arrange them.
const Case kCases[] = {
    {"the primary itself", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
    {"a taller monitor right of the primary, tops aligned", {0, 0, 1920, 1080}, {1920, 0, 2560, 1440},
     {1920, -360, 2560, 1440}},
    {"a taller monitor right of the primary, bottoms aligned", {0, 360, 1920, 1080}, {1920, 0, 2560, 1440},
     {1920, 0, 2560, 1440}},
    {"the primary right of a taller monitor", {2560, 0, 1920, 1080}, {0, 0, 2560, 1440},
     {-2560, -360, 2560, 1440}},
    {"a monitor above the primary", {0, 1440, 1920, 1080}, {0, 0, 2560, 1440}, {0, 1080, 2560, 1440}},
    {"a small window in the top-right corner of the primary", {0, 0, 1920, 1080}, {1919, 0, 1, 1},
     {1919, 1079, 1, 1}},
    {"an indicator low on the taller monitor", {0, 0, 1920, 1080}, {3100, 1140, 200, 200},
     {3100, -260, 200, 200}},
};

TEST(ScreenSpace, ConvertsBetweenGlobalPointsAndDesktopPixelsBothWays) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const ScreenSpace space(c.primary);
    EXPECT_EQ(space.toGlobal(c.desktop), c.global);
    EXPECT_EQ(space.toDesktopPixels(c.global), c.desktop);
    EXPECT_EQ(space.toDesktop(c.global), QRectF(c.desktop));
    // A corner point: the desktop's top-left is the global top-left.
    const Point topLeft = space.toGlobal(QPointF(c.desktop.topLeft()));
    EXPECT_EQ(topLeft, (Point{c.global.x, c.global.maxY()}));
    EXPECT_EQ(space.toDesktop(topLeft), QPointF(c.desktop.topLeft()));
  }
}

TEST(ScreenSpace, FractionalPointsCoverWholePixels) {
  const ScreenSpace space({0, 0, 1920, 1080});
  EXPECT_EQ(space.toDesktopPixels({100.4, 200, 10.2, 5}), QRect(100, 875, 11, 5));
}

}  // namespace

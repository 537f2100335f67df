// The screenshot tests' main: a private Xvfb and one QApplication. The screens draw with Qt
// Quick's software renderer, which the program's Qt Quick side chooses itself (the environment
// names no other), and without distance-field text, so that pictures repeat from run to run.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <optional>

#include "support/DesktopTestProcess.h"
#include "support/XvfbServer.h"

int main(int argc, char** argv) {
  orvane::testing::relaunchWithoutStrictStringChecks(argv);
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

  std::optional<orvane::testing::XvfbServer> server;
  server.emplace("1280x800x24");
  ::setenv("DISPLAY", server->displayName().c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  ::setenv("QML_DISABLE_DISTANCEFIELD", "1", 1);
  ::unsetenv("QT_QUICK_BACKEND");
  ::unsetenv("WAYLAND_DISPLAY");
  int result = 0;
  {
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  return result;
}

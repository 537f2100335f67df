// The screenshot tests' main: a private Xvfb and one QApplication, with Qt Quick on Mesa's
// software OpenGL (the offscreen platform would silently drop the graphical effects) and without
// distance-field text, so that pictures repeat from run to run.
#include <gtest/gtest.h>

#include <QApplication>

#include <dlfcn.h>

#include <cstdlib>
#include <optional>

#include "support/DesktopTestProcess.h"
#include "support/XvfbServer.h"

int main(int argc, char** argv) {
  orvane::testing::relaunchWithoutStrictStringChecks(argv);
  // Mesa's software driver stays loaded to the end, so that the leak checker can name (and
  // ignore) its process-lifetime allocations instead of finding them in an unloaded module.
  ::dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

  std::optional<orvane::testing::XvfbServer> server;
  server.emplace("1280x800x24");
  ::setenv("DISPLAY", server->displayName().c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  ::setenv("QML_DISABLE_DISTANCEFIELD", "1", 1);
  ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  ::unsetenv("QT_QUICK_BACKEND");
  ::unsetenv("WAYLAND_DISPLAY");
  int result = 0;
  {
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  return result;
}

// The screenshot tests' main: a private Xvfb, a private session bus and one QApplication. The
// screens draw with Qt Quick's software renderer, which the program's Qt Quick side chooses itself
// (the environment names no other), and without distance-field text, so that pictures repeat
// from run to run.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <optional>

#include "ScreenshotHarness.h"
#include "support/DesktopTestProcess.h"
#include "support/XvfbServer.h"
#include "support/desktop/PrivateBus.h"

namespace {
orvane::test::PrivateBus* programBus = nullptr;
}

orvane::test::PrivateBus& orvane::testing::sessionBus() {
  return *programBus;
}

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
  // A session bus of the program's own, never the user's.
  orvane::test::PrivateBus bus;
  programBus = &bus;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toStdString().c_str(), 1);
  int result = 0;
  {
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
    // What the bus started on demand (the accessibility bus for Qt, a panel's helpers) ends with it.
    bus.endHelpers();
  }
  programBus = nullptr;
  return result;
}

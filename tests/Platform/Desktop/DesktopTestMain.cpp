// The desktop tests' main: a private Xvfb (never the user's display: the gamma tests write
// ramps) and one QApplication for every test of the program.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "DesktopTestSupport.h"
#include "support/DesktopTestProcess.h"
#include "support/XvfbServer.h"

int main(int argc, char** argv) {
  orvane::testing::relaunchWithoutStrictStringChecks(argv);
  // A child that a test starts: it runs on the parent's X server.
  if (argc > 1 && std::string_view(argv[1]) == "--gamma-writer-child") {
    QApplication app(argc, argv);
    return orvane::testing::gammaWriterChild(argc, argv);
  }
  // The child of the X server loss tests: on an X server of its own, which the parent stops.
  if (argc > 1 && std::string_view(argv[1]) == "--x-server-loss-child") {
    return orvane::testing::xServerLossChild(argc, argv);
  }
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

  std::optional<orvane::testing::XvfbServer> server;
  server.emplace();
  ::setenv("DISPLAY", server->displayName().c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  ::unsetenv("WAYLAND_DISPLAY");
  // The bindings are what these tests check, not the pictures: Qt Quick's software renderer
  // keeps the GL driver (and its process-lifetime allocations) out of them.
  ::setenv("QT_QUICK_BACKEND", "software", 1);
  int result = 0;
  {
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  return result;
}

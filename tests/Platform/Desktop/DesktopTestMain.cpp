// The desktop tests' main: a private Xvfb (never the user's display: the gamma tests write
// ramps) and one QApplication for every test of the program.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <optional>
#include <string_view>

#include "DesktopTestSupport.h"
#include "support/XvfbServer.h"

int main(int argc, char** argv) {
  // A child that a test starts: it runs on the parent's X server.
  if (argc > 1 && std::string_view(argv[1]) == "--gamma-writer-child") {
    QApplication app(argc, argv);
    return orvane::testing::gammaWriterChild(argc, argv);
  }
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

  std::optional<orvane::testing::XvfbServer> server;
  server.emplace();
  ::setenv("DISPLAY", server->displayName().c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  ::unsetenv("WAYLAND_DISPLAY");
  int result = 0;
  {
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  return result;
}

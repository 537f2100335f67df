// The desktop tests' main: a private Xvfb (never the user's display: the gamma tests write
// ramps) and one QApplication for every test of the program.
#include <gtest/gtest.h>

#include <QApplication>

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "DesktopTestSupport.h"
#include "support/XvfbServer.h"

// Process-lifetime allocations of the desktop stack (not Orvane's) that the leak checker would
// report: font and GL drivers, X and D-Bus libraries, Qt's plugin caches.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libGLX\nleak:libGL\nleak:dri\nleak:libX11\nleak:libxcb\n"
         "leak:libdbus\nleak:libglib\nleak:QFactoryLoader\nleak:QPlatformIntegrationFactory\n";
}

namespace {

// libxkbcommon hands strndup buffers without a terminating NUL, which ASan's strict string
// checks report although strndup never reads past its bound: run again without them.
void withoutStrictStringChecks(char** argv) {
  const char* options = std::getenv("ASAN_OPTIONS");
  if (options == nullptr) return;
  std::string text = options;
  const std::string strict = "strict_string_checks=1";
  const auto at = text.find(strict);
  if (at == std::string::npos) return;
  text.replace(at, strict.size(), "strict_string_checks=0");
  ::setenv("ASAN_OPTIONS", text.c_str(), 1);
  ::execv("/proc/self/exe", argv);
}

}  // namespace

int main(int argc, char** argv) {
  withoutStrictStringChecks(argv);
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

#include "DesktopTestProcess.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

// Process-lifetime allocations of the desktop stack (not Orvane's) that the leak checker would
// report: font and GL drivers, X and D-Bus libraries, Qt's plugin caches.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libGLX\nleak:libGL\nleak:dri\nleak:libX11\nleak:libxcb\n"
         "leak:libdbus\nleak:libglib\nleak:QFactoryLoader\nleak:QPlatformIntegrationFactory\n";
}

namespace orvane::testing {

void relaunchWithoutStrictStringChecks(char** argv) {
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

}  // namespace orvane::testing

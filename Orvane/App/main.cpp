// The composition root: picks the platform backend and wires the program together.
#include <cstdio>
#include <string>
#include <string_view>

#include "Orvane/Engine/DebugReport.h"
#include "Orvane/Engine/TechnicalLog.h"
#include "Platform/Host/HostClock.h"
#include "Platform/Host/JsonFilePreferences.h"
#include "Platform/Host/LinuxSystemInfo.h"
#include "Platform/Host/PosixFileSystem.h"
#include "Platform/Host/SettingsFile.h"

namespace {

void printUsage() {
  std::puts(
      "usage: orvane [--help] [--version]\n"
      "\n"
      "Orvane lifts ordinary content into the extended-dynamic-range headroom of XDR displays.\n"
      "On this machine it runs on its platform layer's host services; the engine driver\n"
      "(orvane --simulate) and the desktop backend are not built yet.");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvane;
  platform::host::HostClock clock;
  platform::host::PosixFileSystem files;
  platform::host::FileBundle bundle(platform::host::FileBundle::defaultResourcesDirectory());
  const std::string version = bundle.infoString("CFBundleShortVersionString").value_or("");
  const std::string build = bundle.infoString("CFBundleVersion").value_or("");

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      printUsage();
      return 0;
    }
    if (arg == "--version") {
      std::printf("orvane %s (%s)\n", version.c_str(), build.c_str());
      return 0;
    }
    std::fprintf(stderr, "orvane: unknown option '%s' (try --help)\n", argv[i]);
    return 2;
  }

  setTechnicalLogEnvironment({&files, &clock});
  technicalLog("process start", "version=" + version, "build=" + build);

  std::printf("Orvane %s (%s)\n", version.c_str(), build.c_str());
  std::puts(
      "What it will do here: keep a tiny extended-range window per XDR display, wait for EDR\n"
      "headroom, then lift the display's gamma tables; Eclipse, indicator, automations and the\n"
      "menu-bar item come with the engine driver and the desktop backend.\n"
      "Built so far: the platform layer (main loop, notification centres, preferences, files,\n"
      "HTTP, system facts) and the technical log.");
  std::printf("Technical log: %s\n", technicalLogURL().c_str());

  // Service addresses and tokens are the user's settings, never part of the program.
  if (auto folder = platform::host::JsonFilePreferencesSuites::defaultPreferencesFolder()) {
    const platform::host::SettingsFile settings(*folder);
    const ReportSettings report{settings.text("reportEndpoint").value_or(""),
                                settings.secret("reportToken").value_or("")};
    std::printf("Debug reports: %s (%s)\n", report.isConfigured() ? "configured" : "not configured",
                settings.path().c_str());
  }
  setTechnicalLogEnvironment({});
  return 0;
}

// The composition root: picks the platform backend and wires the program together. A build
// without the desktop (ORVANE_WITH_DESKTOP 0) is the simulated Mac's program alone.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "Orvane/App/ApplicationSettings.h"
#include "Orvane/Driver/SimulationDriver.h"
#include "Platform/Host/JsonFilePreferences.h"
#include "Platform/Host/LinuxSystemInfo.h"
#include "Platform/Host/SettingsFile.h"
#include "Platform/Host/XdgAutostartLoginItems.h"
#if ORVANE_WITH_DESKTOP
#include "Orvane/App/DesktopApp.h"
#endif

namespace {

void printUsage() {
  std::printf(
#if ORVANE_WITH_DESKTOP
      "usage: orvane [--help] [--version] [--simulated-displays] [--toggle | --open-menu] [--autostart]\n"
      "       orvane --simulate [SCRIPT]\n"
      "\n"
      "Orvane lifts ordinary content into the extended-dynamic-range headroom of XDR displays.\n"
      "Without options it runs on the X11 desktop with its icon in the system tray.\n"
      "\n"
      "  --simulated-displays keep the tray, menus, windows and alerts real but simulate the\n"
      "                       displays: one XDR display per screen, the first one built in; real\n"
      "                       gamma ramps and the backlight are never touched\n"
      "  --toggle             switch the boost of the running Orvane on or off (the application\n"
      "                       entry's \"Toggle Orvane\"); without one running, start as usual\n"
      "  --open-menu          open the running Orvane's menu (\"Open Orvane Preferences\"), or\n"
      "                       start Orvane and open it\n"
      "  --autostart          started by the session at login (the autostart entry's mark)\n"
#else
      "usage: orvane [--help] [--version]\n"
      "       orvane --simulate [SCRIPT]\n"
      "\n"
      "Orvane lifts ordinary content into the extended-dynamic-range headroom of XDR displays.\n"
      "This build has no desktop: it runs only on a simulated Mac.\n"
      "\n"
#endif
      "  --simulate [SCRIPT]  run the application on a simulated Mac (a portable Mac with its built-in\n"
      "                       XDR panel, display 1, and a Pro Display XDR, display 3), reading\n"
      "                       commands from SCRIPT or, without one, from standard input; every\n"
      "                       event is printed with the virtual time in seconds\n"
      "\n"
      "%s",
      orvane::driver::SimulationDriver::commandHelp());
}

// The application on the simulated Mac; its technical log stays in the simulated Mac's own
// temporary folder.
int simulate(const std::optional<std::string>& scriptPath) {
  if (!scriptPath) {
    orvane::driver::SimulationDriver driver(std::cout);
    driver.run(std::cin);
    return 0;
  }
  std::ifstream script(*scriptPath);
  if (!script) {
    std::fprintf(stderr, "orvane: cannot read the script '%s': %s\n", scriptPath->c_str(),
                 std::strerror(errno));
    return 1;
  }
  orvane::driver::SimulationDriver driver(std::cout);
  driver.run(script);
  if (script.bad()) {
    std::fprintf(stderr, "orvane: reading the script '%s' failed\n", scriptPath->c_str());
    return 1;
  }
  return 0;
}

#if ORVANE_WITH_DESKTOP
// Service addresses and tokens are the user's settings, never part of the program: read them
// once, and say whether they are there.
orvane::ApplicationSettings readSettings() {
  using namespace orvane;
  auto folder = platform::host::JsonFilePreferencesSuites::defaultPreferencesFolder();
  if (!folder) return {};
  const platform::host::SettingsFile file(*folder);
  if (file.refusal()) std::fprintf(stderr, "orvane: %s is not read: %s\n", file.path().c_str(), file.refusal()->c_str());
  ApplicationSettings settings = ApplicationSettings::fromSettingsFile(file);
  auto state = [](bool configured) { return configured ? "configured" : "not configured"; };
  std::fprintf(stderr, "Debug reports: %s (%s)\n", state(settings.report.isConfigured()), file.path().c_str());
  std::fprintf(stderr, "Install hit: %s\n", state(!settings.hitCounterAddress.empty()));
  std::fprintf(stderr, "Analytics: %s\n", state(!settings.analytics.projectKey.empty()));
  std::fprintf(stderr, "Support FAQ: %s\n", state(settings.support.documentUrl().has_value()));
  return settings;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  using namespace orvane;
  platform::host::FileBundle bundle(platform::host::FileBundle::defaultResourcesDirectory());
  const std::string version = bundle.infoString("CFBundleShortVersionString").value_or("");
  const std::string build = bundle.infoString("CFBundleVersion").value_or("");

  bool simulateMode = false;
#if ORVANE_WITH_DESKTOP
  DesktopLaunch desktopLaunch;
#endif
  std::optional<std::string> scriptPath;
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
#if ORVANE_WITH_DESKTOP
    if (arg == "--simulated-displays") {
      desktopLaunch.simulatedDisplays = true;
      continue;
    }
    if (arg == platform::host::XdgAutostartLoginItems::kLaunchedAtLoginArgument) {
      desktopLaunch.launchedAtLogin = true;
      continue;
    }
    if (const auto request = platform::desktop::instance_message::fromArgument(arg)) {
      desktopLaunch.request = *request;
      continue;
    }
#endif
    if (arg == "--simulate") {
      simulateMode = true;
      if (i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("--")) scriptPath = argv[++i];
      continue;
    }
    std::fprintf(stderr, "orvane: unknown option '%s' (try --help)\n", argv[i]);
    return 2;
  }

#if ORVANE_WITH_DESKTOP
  const bool desktopOnly = desktopLaunch.simulatedDisplays || desktopLaunch.launchedAtLogin ||
                           desktopLaunch.request != platform::desktop::InstanceRequest::start;
  if (simulateMode && desktopOnly) {
    std::fprintf(stderr,
                 "orvane: --simulate runs without the desktop; --simulated-displays, --toggle, --open-menu and "
                 "--autostart need it\n");
    return 2;
  }
  if (!simulateMode) return runDesktop(argc, argv, desktopLaunch, readSettings());
#else
  if (!simulateMode) {
    std::fprintf(stderr, "orvane: this build has no desktop; run it on a simulated Mac: orvane --simulate [SCRIPT]\n");
    return 2;
  }
#endif
  return simulate(scriptPath);
}

// The composition root: picks the platform backend and wires the program together. A build
// without the desktop (ORVANE_WITH_DESKTOP 0) is the simulated Mac's program alone.
#include <algorithm>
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
#include "Platform/Host/ResourcesFolder.h"
#include "Platform/Host/SettingsFile.h"
#include "Platform/Host/XdgAutostartLoginItems.h"
#if ORVANE_WITH_DESKTOP
#include "Orvane/App/DesktopApp.h"
#endif

namespace {

// What the command line asks for.
struct Invocation {
  bool help = false;
  bool version = false;
  bool simulate = false;
  std::optional<std::string> scriptPath;
#if ORVANE_WITH_DESKTOP
  orvane::DesktopLaunch desktop;
  // The argument that asked for the desktop's request, and why the command line is refused
  // (empty: it is not).
  std::string_view action;
  std::string refusal;
#endif
};

// One option: what it sets and its lines in the help (none for those the usage line names alone).
struct CommandLineOption {
  std::string_view name;
  // Takes the option's own arguments from argv after `i`, moving `i` past them.
  void (*apply)(Invocation& invocation, int argc, char** argv, int& i);
  std::string_view help;
};

#if ORVANE_WITH_DESKTOP
// One action a start: another one, or the same again, is refused rather than one of them lost.
void requestInstance(Invocation& invocation, char** argv, int i) {
  if (!invocation.action.empty()) {
    invocation.refusal =
        "'" + std::string(argv[i]) + "' after '" + std::string(invocation.action) + "': one action at a time";
    return;
  }
  invocation.action = argv[i];
  invocation.desktop.request = *orvane::platform::desktop::instance_message::fromArgument(argv[i]);
}
#endif

constexpr CommandLineOption kOptions[] = {
    {"--help", [](Invocation& v, int, char**, int&) { v.help = true; }, {}},
    {"-h", [](Invocation& v, int, char**, int&) { v.help = true; }, {}},
    {"--version", [](Invocation& v, int, char**, int&) { v.version = true; }, {}},
#if ORVANE_WITH_DESKTOP
    {"--simulated-displays", [](Invocation& v, int, char**, int&) { v.desktop.simulatedDisplays = true; },
     "  --simulated-displays keep the tray, menus, windows and alerts real but simulate the\n"
     "                       displays: one XDR display per screen, the first one built in; real\n"
     "                       gamma ramps and the backlight are never touched\n"},
    {orvane::platform::desktop::instance_message::kToggleArgument,
     [](Invocation& v, int, char** argv, int& i) { requestInstance(v, argv, i); },
     "  --toggle             switch the boost of the running Orvane on or off (the application\n"
     "                       entry's \"Toggle Orvane\"); without one running, start as usual\n"},
    {orvane::platform::desktop::instance_message::kOpenMenuArgument,
     [](Invocation& v, int, char** argv, int& i) { requestInstance(v, argv, i); },
     "  --open-menu          open the running Orvane's menu (\"Open Orvane Preferences\"), or\n"
     "                       start Orvane and open it\n"},
    {orvane::platform::host::XdgAutostartLoginItems::kLaunchedAtLoginArgument,
     [](Invocation& v, int, char**, int&) { v.desktop.launchedAtLogin = true; },
     "  --autostart          started by the session at login (the autostart entry's mark)\n"},
#endif
    {"--simulate",
     [](Invocation& v, int argc, char** argv, int& i) {
       v.simulate = true;
       if (i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("--")) v.scriptPath = argv[++i];
     },
     "  --simulate [SCRIPT]  run the application on a simulated Mac (a portable Mac with its built-in\n"
     "                       XDR panel, display 1, and a Pro Display XDR, display 3), reading\n"
     "                       commands from SCRIPT or, without one, from standard input; every\n"
     "                       event is printed with the virtual time in seconds\n"},
};

void printUsage() {
  std::string text =
#if ORVANE_WITH_DESKTOP
      "usage: orvane [--help] [--version] [--simulated-displays] [--toggle | --open-menu] [--autostart]\n"
      "       orvane --simulate [SCRIPT]\n"
      "\n"
      "Orvane lifts ordinary content into the extended-dynamic-range headroom of XDR displays.\n"
      "Without options it runs on the X11 desktop with its icon in the system tray.\n"
#else
      "usage: orvane [--help] [--version]\n"
      "       orvane --simulate [SCRIPT]\n"
      "\n"
      "Orvane lifts ordinary content into the extended-dynamic-range headroom of XDR displays.\n"
      "This build has no desktop: it runs only on a simulated Mac.\n"
#endif
      "\n";
  for (const auto& option : kOptions) text += option.help;
  text += "\n" + orvane::driver::SimulationDriver::commandHelp();
  std::fputs(text.c_str(), stdout);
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
  Invocation invocation;
  for (int i = 1; i < argc && !invocation.help && !invocation.version; ++i) {
    const std::string_view arg = argv[i];
    const auto* option = std::find_if(std::begin(kOptions), std::end(kOptions),
                                      [&](const CommandLineOption& o) { return o.name == arg; });
    if (option == std::end(kOptions)) {
      std::fprintf(stderr, "orvane: unknown option '%s' (try --help)\n", argv[i]);
      return 2;
    }
    option->apply(invocation, argc, argv, i);
#if ORVANE_WITH_DESKTOP
    if (!invocation.refusal.empty()) {
      std::fprintf(stderr, "orvane: %s (try --help)\n", invocation.refusal.c_str());
      return 2;
    }
#endif
  }
  if (invocation.help) {
    printUsage();
    return 0;
  }
  if (invocation.version) {
    // The build's own Info.json keys: the answer needs no resources.
    std::printf("orvane %s (%s)\n", ORVANE_SHORT_VERSION, ORVANE_BUNDLE_VERSION);
    return 0;
  }

#if ORVANE_WITH_DESKTOP
  const DesktopLaunch& desktopLaunch = invocation.desktop;
  const bool desktopOnly = desktopLaunch.simulatedDisplays || desktopLaunch.launchedAtLogin ||
                           desktopLaunch.request != platform::desktop::InstanceRequest::start;
  if (invocation.simulate && desktopOnly) {
    std::fprintf(stderr,
                 "orvane: --simulate runs without the desktop; --simulated-displays, --toggle, --open-menu and "
                 "--autostart need it\n");
    return 2;
  }
  if (invocation.simulate) return simulate(invocation.scriptPath);
  // The desktop's screens are QML that runs with the user's rights: only resources nobody else
  // can change will do.
  const auto resources = platform::host::ResourcesFolder::locate();
  if (!resources) {
    std::fprintf(stderr, "orvane: %s\n", resources.problem.c_str());
    return 1;
  }
  invocation.desktop.resources = resources.path;
  return runDesktop(argc, argv, desktopLaunch, readSettings);
#else
  if (!invocation.simulate) {
    std::fprintf(stderr, "orvane: this build has no desktop; run it on a simulated Mac: orvane --simulate [SCRIPT]\n");
    return 2;
  }
  return simulate(invocation.scriptPath);
#endif
}

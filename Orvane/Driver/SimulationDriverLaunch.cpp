// The driver's start-up: the stage before the launch (preferences, a fresh install or a
// returning user, the battery), the launch itself, the shell's windows, and what the
// application reports of itself (the Dock icon, its logs, its end).
#include <chrono>
#include <string>

#include "Orvane/Driver/ScriptLine.h"
#include "Orvane/Driver/SimulationDriver.h"
#include "Orvane/Engine/PreferenceKeys.h"
#include "Orvane/Shell/AppDelegate.h"

namespace orvane::driver {

namespace {

// The shell's windows by the names the commands use.
constexpr const char* kWindowNames = "support|onboarding|whats-new|settings";

}  // namespace

// Builds and starts the application. The boot time is set from the virtual clock before any of the
// application exists: 30 s back for a login launch and 3600 s back otherwise. startShell runs
// first so the status item's menu handler is in place. screenViews_ is made before the
// application, which gets only a raw pointer to it while the driver keeps ownership.
void SimulationDriver::launch(bool atLogin) {
  // The time since boot tells a launch at login from a manual one on a Mac.
  const auto booted = mac_->loop().now() - (atLogin ? std::chrono::seconds(30) : std::chrono::seconds(3600));
  mac_->system().setBootTime(booted);
  print(atLogin ? "> launch at login (the Mac booted 30 s ago)" : "> launch (the Mac booted an hour ago)");
  startShell();
  screenViews_ = std::make_unique<SimScreenViews>(mac_->windows());
  app_ = std::make_unique<OrvaneApplication>(
      wrappedPlatform(), ApplicationSettings{},
      OrvaneApplication::Options{.analytics = usageEvents(), .screenHost = screenViews_.get()});
  engine_ = app_->engine();
  // Read before app_->launch(), so lastState_ holds the engine's state from before the launch ran.
  lastState_ = engine_->orvaneState();
  app_->launch();
  // Settles once the application has launched, as execute does after each line.
  settle();
}

// No argument or "manual" gives a manual launch, and "login" gives one at login; "launch login
// now" has two arguments and gets the usage. A second launch is refused, since this before-launch
// command never triggers execute's own launch.
void SimulationDriver::launchCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  if (argc > 1 || (argc == 1 && args[1] != "manual" && args[1] != "login")) {
    usage("launch [manual|login]");
  } else if (hasLaunched()) {
    error("the application has launched already");
  } else {
    launch(argc == 1 && args[1] == "login");
  }
}

// Prepares the standard preferences for a kind of user. "fresh" removes every key in the snapshot.
// "returning" sets the two onboarding flags and the install flag to true and leaves every other
// key as it is. Any other word, or any count other than one, gets the usage.
void SimulationDriver::userCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  auto& standard = mac_->preferences().standard();
  if (argc != 1 || (args[1] != "fresh" && args[1] != "returning")) {
    usage("user fresh|returning");
  } else if (args[1] == "fresh") {
    print("> a fresh install: no preferences");
    for (const auto& [key, value] : standard.snapshot()) standard.remove(key);
  } else {
    print("> a returning user: both onboardings seen, the install hit sent");
    for (const auto& key : {preference_keys::seenOnboarding.name, preference_keys::seenV2Onboarding.name,
                            preference_keys::newInstallSent.name}) {
      standard.set(key, true);
    }
  }
}

// The state defaults to discharging. The argument count and the state word are checked before the
// percentage, so "battery 150 full" gets the usage and "battery 150" gets the range error.
void SimulationDriver::batteryCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  const auto percent = argc >= 1 ? parseInteger(args[1]) : std::nullopt;
  const std::string_view state = argc == 2 ? args[2] : std::string_view("discharging");
  if (argc < 1 || argc > 2 || (state != "charging" && state != "discharging" && state != "charged")) {
    usage("battery PERCENT [charging|discharging|charged]");
  } else if (!percent || *percent < 0 || *percent > 100) {
    error("'" + std::string(args[1]) + "' is not a percentage from 0 to 100");
  } else {
    print("> battery " + std::to_string(*percent) + " % " + std::string(state));
    // The three flags come from the state: the first is true only for charging, the second for
    // both charging and charged, and the third only for charged. So "battery 80 charged" passes
    // false, true, true. The notification follows only after the values are set.
    mac_->power().setCharge(*percent, state == "charging", state != "discharging", state == "charged");
    mac_->power().notifyPowerSourcesChanged();
  }
}

void SimulationDriver::lowPowerCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  if (argc != 1 || (args[1] != "on" && args[1] != "off")) {
    usage("low-power on|off");
  } else {
    print("> Low Power Mode " + std::string(args[1]));
    mac_->power().setLowPowerModeEnabled(args[1] == "on");
  }
}

// Calls the delegate's show method for the named window: whats-new opens the V2 onboarding and
// settings opens the preferences. An unknown name gets the same usage as a wrong count.
void SimulationDriver::openCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  if (argc != 1) {
    usage(std::string("open ") + kWindowNames);
  } else if (args[1] == "support") {
    print("> open support");
    delegate().showSupport();
  } else if (args[1] == "onboarding") {
    print("> open onboarding");
    delegate().showOnboarding();
  } else if (args[1] == "whats-new") {
    print("> open whats-new");
    delegate().showV2Onboarding();
  } else if (args[1] == "settings") {
    print("> open settings");
    delegate().showPreferences();
  } else {
    usage(std::string("open ") + kWindowNames);
  }
}

// Clicks a pane in the first settings window ever made, which exists only after "open settings".
// click returns false for an unknown pane name, which then gets the usage. runReady runs before
// the title is read, so work the click queued has run before the title is printed.
void SimulationDriver::paneCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  const auto made = mac_->settingsWindows().made();
  if (argc != 1) {
    usage("pane general|shortcuts|automations|about");
  } else if (made.empty()) {
    error("the settings window was never opened (open settings first)");
  } else if (!made.front()->click(args[1])) {
    usage("pane general|shortcuts|automations|about");
  } else {
    print("> pane " + std::string(args[1]));
    mac_->runReady();
    print("settings window shows \"" + made.front()->window()->props().title + "\"");
  }
}

// Finds the named window: the three modal ones through the delegate's fitted window refs, and
// settings through the preferences controller. Settings with no controller yet leaves window null,
// so it reports that no settings window is open rather than the usage; only an unknown name gets
// the usage. A window that exists but is hidden gets the same error.
void SimulationDriver::closeWindowCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  std::shared_ptr<FittedModalWindow> fitted;
  platform::WindowRef window;
  if (args[1] == "support") {
    fitted = delegate().windowRef_Support();
  } else if (args[1] == "onboarding") {
    fitted = delegate().windowRef_Onboarding();
  } else if (args[1] == "whats-new") {
    fitted = delegate().windowRef_V2Onboarding();
  } else if (args[1] == "settings" && delegate().preferencesWindowController() != nullptr) {
    window = delegate().preferencesWindowController()->window();
  } else if (args[1] != "settings") {
    usage(std::string("close [") + kWindowNames + "]");
    return;
  }
  if (fitted) window = fitted->window();
  if (!window || !window->isVisible()) {
    error("no " + std::string(args[1]) + " window is open");
  } else {
    print("> close the " + std::string(args[1]) + " window");
    window->close();
  }
}

// Turns one application trace entry into a readable line and returns true. It returns false when
// the entry is none of these, leaving it to the caller. Prefixed entries keep what follows the
// prefix: "app.terminated 0" prints "the program ended with exit status 0".
bool SimulationDriver::tracedApplication(const std::string& entry) {
  auto rest = [&](std::string_view prefix) { return entry.substr(prefix.size()); };
  if (entry == "app.policy regular") {
    print("Dock icon shown (activation policy regular)");
  } else if (entry == "app.policy accessory") {
    print("Dock icon hidden (activation policy accessory)");
  } else if (entry.starts_with("app.syslog ")) {
    print("system log " + rest("app.syslog "));
  } else if (entry.starts_with("app.stdout ")) {
    print("standard output " + rest("app.stdout "));
  } else if (entry.starts_with("app.terminated ")) {
    print("the program ended with exit status " + rest("app.terminated "));
  } else if (entry == "app.activate") {
    print("application brought to the front");
  } else if (entry == "crashReporter.start") {
    print("crash reporter started");
  } else if (entry == "updater.start") {
    print("updater started");
  } else if (entry == "updater.check") {
    print("update check (the updater shows what it found)");
  } else if (entry.starts_with("process.run ")) {
    print("child process " + rest("process.run "));
  } else {
    return false;
  }
  return true;
}

}  // namespace orvane::driver

#pragma once

#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Orvane/App/OrvaneApplication.h"
#include "Orvane/App/SimScreenViews.h"
#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Engine/TechnicalLog.h"
#include "Orvane/Shell/ScreenViewFactory.h"
#include "Platform/ViewModel.h"
#include "Platform/Sim/SimMac.h"

namespace orvane {
class AppDelegate;
}  // namespace orvane

namespace orvane::driver {

class LogEchoFiles;

// Runs the whole application on a simulated Mac and drives it with text commands, one per line,
// printing everything that happens as it happens, each line prefixed with the virtual time:
//
//   [   2.750] state on (orvaneStatusUpdated)
//
// The application starts as the real program does (the delegate's start-up, then launching) at
// "launch", or at the first command that needs it running; before that, commands set the stage
// (preferences, a fresh install or a returning user, the battery). It ends through termination
// at "quit", the menu's Quit, or the end of the script. Virtual time moves only through "wait".
// The technical log lives in the simulated Mac's private folder and is echoed to the output;
// nothing touches the user's real files.
class SimulationDriver {
 public:
  // A portable Mac with its built-in XDR panel (display 1) and a Pro Display XDR beside it
  // (display 3).
  explicit SimulationDriver(std::ostream& out);
  ~SimulationDriver();
  SimulationDriver(const SimulationDriver&) = delete;
  SimulationDriver& operator=(const SimulationDriver&) = delete;

  // Every command of the script in turn, until "quit" or the end; the end of the input quits
  // too. A command it does not understand prints an error line and the session goes on.
  void run(std::istream& script);
  // One line (blank lines and "#" comments do nothing). False once the session has quit.
  bool execute(std::string_view line);
  bool hasQuit() const { return quit_; }

  // The command summary for --help, from the table of commands.
  static std::string commandHelp();

  sim::SimMac& mac() { return *mac_; }
  // Once launched.
  bool hasLaunched() const { return app_ != nullptr; }
  OrvaneMain& engine() { return *engine_; }
  AppDelegate& delegate() { return app_->delegate(); }

 private:
  class EchoDisplays;
  // One script line, split: the command, its words (the command first), how many follow it.
  struct CommandLine {
    std::string_view command;
    std::vector<std::string_view> args;
    std::size_t argc = 0;
    std::string_view line;
  };
  using CommandHandler = void (SimulationDriver::*)(const CommandLine&);
  // A row of the table of commands (SimulationDriverCommands.cpp): both the dispatch and the help.
  struct Command {
    // The help's heading it is listed under.
    std::string_view section;
    // The line's first word; empty on a help-only row.
    std::string_view name;
    CommandHandler run = nullptr;
    struct Flags {
      // Sets the stage: runs before the launch instead of launching first.
      bool beforeLaunch = false;
      bool noArguments = false;
    } flags;
    // Its lines in the help; empty when the row before lists it too.
    std::string_view help;
  };
  static std::span<const Command> commands();

  class EchoAlerts;
  class EchoAnalytics;

  void print(std::string_view text);
  void error(std::string_view text);
  void usage(std::string_view form);
  void notANumber(std::string_view word, std::string_view what);
  // The connected display named by the word, or an error line and null.
  sim::SimScreenRef connectedDisplay(std::string_view word);
  void traced(const std::string& entry);
  void noteStateChange(bool posted);
  void postRequest(std::string_view name, bool withObject);
  void advance(platform::Ticks duration);
  void pollIndicators();
  platform::Platform wrappedPlatform();
  // Where the application's usage events go: printed.
  Analytics* usageEvents();

  bool plug(platform::DisplayId id);
  bool unplug(platform::DisplayId id);
  void setBrightness(sim::SimScreen& screen, float level);
  void answerAlert(std::string_view title);
  void setVideoStatus(platform::DisplayId id, std::string_view status);
  // The program terminates (the delegate is asked, the engine stops); nothing runs after it.
  void quit();
  // Runs what is due now and reports what changed.
  void settle();
  bool setPreference(std::string_view key, std::string_view value);

  // ---- The engine's and the machine's commands (SimulationDriver.cpp) ----
  void enableCommand(const CommandLine& call);
  void disableCommand(const CommandLine& call);
  void toggleCommand(const CommandLine& call);
  void stopCommand(const CommandLine& call);
  void restartCommand(const CommandLine& call);
  void eclipseCommand(const CommandLine& call);
  void lockCommand(const CommandLine& call);
  void unlockCommand(const CommandLine& call);
  void quitCommand(const CommandLine& call);
  void plugCommand(const CommandLine& call);
  void brightnessCommand(const CommandLine& call);
  void edrCommand(const CommandLine& call);
  void gammaFailCommand(const CommandLine& call);
  void refuseRestoreCommand(const CommandLine& call);
  void answerCommand(const CommandLine& call);
  void videoCommand(const CommandLine& call);
  void invertCommand(const CommandLine& call);
  void setCommand(const CommandLine& call);
  void waitCommand(const CommandLine& call);
  // A window's name closes that window; none, the open menu.
  void closeCommand(const CommandLine& call);

  // ---- Start-up, windows and the stage before it (SimulationDriverLaunch.cpp) ----
  // The application's start-up and launching; at login: the Mac booted 30 s ago, else an hour ago.
  void launch(bool atLogin);
  void launchCommand(const CommandLine& call);
  void userCommand(const CommandLine& call);
  void batteryCommand(const CommandLine& call);
  void lowPowerCommand(const CommandLine& call);
  void openCommand(const CommandLine& call);
  void paneCommand(const CommandLine& call);
  void closeWindowCommand(const CommandLine& call);
  // Reports an entry of the application's own (the Dock icon, logs, termination...).
  bool tracedApplication(const std::string& entry);

  // ---- The onboarding and what's-new screens (SimulationDriverScreens.cpp) ----
  // The model of the screen in the delegate's window of that kind while the window is open.
  std::shared_ptr<platform::ViewModel> openScreen(ScreenKind kind);
  // Prints what each onboarding screen shows now, when that changed (and when it ended).
  void pollScreens();
  void buttonCommand(const CommandLine& call);

  // ---- The shell: status item and menus, keys, mailbox, ring light (SimulationDriverShell.cpp) ----
  // What the driver hooks into the launched shell: the open menus run the script.
  void startShell();
  void stopShell();
  void clickCommand(const CommandLine& call);
  void menuCommand(const CommandLine& call);
  void pickCommand(const CommandLine& call);
  void sliderCommand(const CommandLine& call);
  void closeMenuCommand(const CommandLine& call);
  void dockCommand(const CommandLine& call);
  // press and release
  void pressCommand(const CommandLine& call);
  void syskeyCommand(const CommandLine& call);
  void mailboxCommand(const CommandLine& call);
  void pointerCommand(const CommandLine& call);
  // While a menu is open, the script's next lines run inside it until one closes it.
  void runMenuSession(sim::SimMenuSession& session);
  void printMenu(std::string_view heading, const platform::Menu& menu);
  bool pressOrRelease(bool press, std::string_view key);
  // Reports what changed in the shell: the status icon, the ring light's fades.
  void pollShell();

  std::ostream& out_;
  std::unique_ptr<sim::SimMac> mac_;
  std::unique_ptr<LogEchoFiles> files_;
  std::unique_ptr<EchoDisplays> displays_;
  std::unique_ptr<EchoAlerts> alerts_;
  std::unique_ptr<EchoAnalytics> analytics_;
  std::unique_ptr<ScopedTechnicalLogEnvironment> logEnvironment_;
  std::shared_ptr<OrvaneMain> engine_;
  platform::Observation screenReport_;
  std::vector<platform::Observation> observations_;
  std::map<platform::DisplayId, sim::ScreenSpec> unplugged_;
  std::set<int> shownWindows_;
  std::map<platform::DisplayId, bool> indicatorsVisible_;
  OrvaneState lastState_ = OrvaneState::off;
  std::size_t lineNumber_ = 0;
  bool quit_ = false;
  // The driver posts a request itself (and has printed it).
  bool driverPosting_ = false;

  // The screens' views (each holds its model), then the application, once launched.
  std::unique_ptr<SimScreenViews> screenViews_;
  // The onboarding screens seen open, and what each showed last.
  struct ShownScreen {
    ScreenKind kind = ScreenKind::onboarding;
    std::string shown;
  };
  std::map<std::weak_ptr<platform::ViewModel>, ShownScreen, std::owner_less<>> shownScreens_;
  std::unique_ptr<OrvaneApplication> app_;
  std::istream* script_ = nullptr;
  sim::SimMenuSession* session_ = nullptr;
  std::string shownIcon_;
  std::map<const void*, double> ringOpacities_;
};

}  // namespace orvane::driver

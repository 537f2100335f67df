#pragma once

#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Orvane/App/OrvaneApplication.h"
#include "Orvane/App/SimScreenViews.h"
#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Engine/TechnicalLog.h"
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

  // The command summary for --help.
  static const char* commandHelp();

  sim::SimMac& mac() { return *mac_; }
  // Once launched.
  bool hasLaunched() const { return app_ != nullptr; }
  OrvaneMain& engine() { return *engine_; }
  AppDelegate& delegate() { return app_->delegate(); }

 private:
  class EchoDisplays;
  class EchoAlerts;
  class EchoAnalytics;

  void print(std::string_view text);
  void error(std::string_view text);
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

  // ---- Start-up, windows and the stage before it (SimulationDriverLaunch.cpp) ----
  // The application's start-up and launching; at login: the Mac booted 30 s ago, else an hour ago.
  void launch(bool atLogin);
  // Commands that set the stage may come before the launch; every other one launches first.
  static bool runsBeforeLaunch(std::string_view command);
  // Runs one of the start-up, power and window commands; false when the command is none of them.
  bool executeLifeCommand(std::string_view command, const std::vector<std::string_view>& args);
  // Reports an entry of the application's own (the Dock icon, logs, termination...).
  bool tracedApplication(const std::string& entry);

  // ---- The shell: status item and menus, keys, mailbox, ring light (SimulationDriverShell.cpp) ----
  // What the driver hooks into the launched shell: the open menus run the script.
  void startShell();
  void stopShell();
  // Runs one of the shell's commands; false when the command is none of them.
  bool executeShellCommand(std::string_view command, const std::vector<std::string_view>& args,
                           std::string_view line);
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
  std::unique_ptr<OrvaneApplication> app_;
  std::istream* script_ = nullptr;
  sim::SimMenuSession* session_ = nullptr;
  std::string shownIcon_;
  std::map<const void*, double> ringOpacities_;
};

}  // namespace orvane::driver

/*
 * Runs the application on a simulated Mac, turns script commands into actions on the engine, the
 * notification centre and the simulated hardware, and prints every observable effect with a
 * virtual-time stamp. Three echo wrappers sit between the application and the simulated display,
 * alert and analytics services: each passes the call on (the analytics one only prints) and
 * reports it. The constructor wires trace and notification observers that print as things happen.
 * Every time step (settle, advance) then polls the state, indicators, shell and screens in the
 * same order, so changes that fire no callback are still reported after each step.
 */
#include "Orvane/Driver/SimulationDriver.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstdio>
#include <sstream>

#include "Orvane/Driver/LogEchoFiles.h"
#include "Orvane/Driver/ScriptLine.h"
#include "Orvane/Engine/CGError.h"
#include "Orvane/Engine/NotificationNames.h"
#include "Orvane/Shell/AppDelegate.h"

namespace orvane::driver {

namespace names = notification_names;
using platform::DisplayId;

namespace {

// Renders a notification or analytics value for a printed line: an empty value as "null", strings
// as they are, floating-point values through fixed, and anything else through describe.
std::string valueText(const platform::Value& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) {
          return "null";
        } else if constexpr (std::is_same_v<V, std::string>) {
          return v;
        } else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>) {
          return fixed(static_cast<double>(v));
        } else {
          return describe(v);
        }
      },
      value);
}

}  // namespace

// ---- What the driver watches -----------------------------------------------------------------

// The simulated display services, reporting every transfer-table write and colour restore.
class SimulationDriver::EchoDisplays final : public platform::DisplayConfig {
 public:
  EchoDisplays(platform::DisplayConfig& inner, SimulationDriver& driver) : inner_(inner), driver_(driver) {}

  bool isBuiltin(DisplayId id) const override { return inner_.isBuiltin(id); }
  platform::Size physicalSize(DisplayId id) const override { return inner_.physicalSize(id); }
  std::optional<platform::DisplayMode> currentMode(DisplayId id) const override {
    return inner_.currentMode(id);
  }
  platform::TransferStatus getTransfer(DisplayId id, std::uint32_t capacity, std::span<float> red,
                                       std::span<float> green, std::span<float> blue,
                                       std::uint32_t& sampleCount) override {
    return inner_.getTransfer(id, capacity, red, green, blue, sampleCount);
  }
  platform::TransferStatus setTransfer(DisplayId id, std::uint32_t count, std::span<const float> red,
                                       std::span<const float> green, std::span<const float> blue) override {
    // The write happens before the report, so a failed result can be appended to the same line.
    const platform::TransferStatus result = inner_.setTransfer(id, count, red, green, blue);
    // The peak is the largest sample over all three channels, bounded by count and by the shortest
    // span. For example, red {0, 0.5, 1} and green/blue {0, 0.4, 0.9} give peak 1. Starting at 0
    // means an empty table reports peak 0.
    float peak = 0;
    for (std::size_t i = 0; i < count && i < red.size() && i < green.size() && i < blue.size(); ++i) {
      peak = std::max({peak, red[i], green[i], blue[i]});
    }
    std::string line = "gamma written display=" + std::to_string(id) + " samples=" + std::to_string(count) +
                       " peak=" + fixed(static_cast<double>(peak));
    if (!result.ok()) line += " failed error=" + std::to_string(cgErrorOf(result));
    driver_.print(line);
    return result;
  }
  void restoreColorSyncSettings() override {
    // Forwarded first, so the printed line follows whatever the inner service does.
    inner_.restoreColorSyncSettings();
    driver_.print("gamma restored to the colour profiles");
  }

 private:
  platform::DisplayConfig& inner_;
  SimulationDriver& driver_;
};

class SimulationDriver::EchoAlerts final : public platform::Alerts {
 public:
  EchoAlerts(platform::Alerts& inner, SimulationDriver& driver) : inner_(inner), driver_(driver) {}
  void beginSheet(const platform::WindowRef& host, platform::AlertSpec alert,
                  platform::AlertCompletion completion) override {
    // A null host, or a host without a screen or a display id, is printed as display "none".
    const auto screen = host ? host->screen() : nullptr;
    const auto id = screen ? screen->displayId() : std::nullopt;
    std::string line = "alert on display " + (id ? std::to_string(*id) : std::string("none")) + ": \"" +
                       alert.messageText + "\"";
    if (!alert.informativeText.empty()) line += " \"" + alert.informativeText + "\"";
    for (const auto& button : alert.buttons) line += " [" + button + "]";
    driver_.print(line);
    // The alert is reported before the sheet is begun, so its line comes ahead of anything the
    // inner service prints.
    inner_.beginSheet(host, std::move(alert), std::move(completion));
  }
  platform::AlertResponse runModal(platform::AlertSpec alert) override {
    std::string line = "modal alert: \"" + alert.messageText + "\"";
    if (!alert.informativeText.empty()) line += " \"" + alert.informativeText + "\"";
    for (const auto& button : alert.buttons) line += " [" + button + "]";
    driver_.print(line);
    return inner_.runModal(std::move(alert));
  }

 private:
  platform::Alerts& inner_;
  SimulationDriver& driver_;
};

class SimulationDriver::EchoAnalytics final : public Analytics {
 public:
  explicit EchoAnalytics(SimulationDriver& driver) : driver_(driver) {}
  // Events go nowhere but the output; nothing is passed on.
  void track(std::string_view event, const AnalyticsProperties& properties) override {
    std::string line = "usage event " + std::string(event);
    for (const auto& [key, value] : properties) line += " " + key + "=" + valueText(value);
    driver_.print(line);
  }

 private:
  SimulationDriver& driver_;
};

// ---- The driver ------------------------------------------------------------------------------

SimulationDriver::SimulationDriver(std::ostream& out) : out_(out), mac_(std::make_unique<sim::SimMac>()) {
  // Both displays start at full brightness.
  mac_->addBuiltInXdr()->setBrightnessLevel(1.0f);
  mac_->addProDisplayXdr()->setBrightnessLevel(1.0f);
  // Each line without its wall-clock stamp: the virtual time in front says when.
  files_ = std::make_unique<LogEchoFiles>(mac_->files(),
                                          [this](std::string_view line) { print("log " + std::string(line)); });
  // The wrappers hold references to the SimMac's services, so mac_ must outlive them. It is
  // declared before them and is therefore destroyed after them.
  displays_ = std::make_unique<EchoDisplays>(mac_->displays(), *this);
  alerts_ = std::make_unique<EchoAlerts>(mac_->alerts(), *this);
  analytics_ = std::make_unique<EchoAnalytics>(*this);
  // The technical log writes through the echoing files wrapper, which is why every log line also
  // appears in the output.
  logEnvironment_ =
      std::make_unique<ScopedTechnicalLogEnvironment>(TechnicalLogEnvironment{files_.get(), &mac_->loop()});

  // Every trace entry of the simulated Mac goes through traced, which picks out the ones worth a
  // line.
  mac_->trace().setListener([this](const std::string& entry) { traced(entry); });

  auto& center = mac_->center();
  observations_.push_back(center.addObserver(
      names::orvaneStatusUpdated, [this](const platform::Notification&) { noteStateChange(true); }));
  observations_.push_back(
      center.addObserver(names::regularBrightnessUpdated, [this](const platform::Notification& n) {
        // A notification without the brightness key prints "none".
        const auto it = n.userInfo.find(std::string(names::brightnessKey));
        print("notification regularBrightnessUpdated brightness=" +
              (it == n.userInfo.end() ? std::string("none") : valueText(it->second)));
      }));
  // The system reports new screen parameters; the application relays them (the request, then
  // the brightness pass) after the report is printed.
  screenReport_ = mac_->displays().observeScreenParameters(
      [this](const platform::ScreenParametersChange&) { print("screen parameters changed"); });
  observations_.push_back(
      center.addObserver(names::applicationDidChangeScreenParameters, [this](const platform::Notification&) {
        print("post " + std::string(names::applicationDidChangeScreenParameters));
      }));
  // The application's own stop requests: termination and the battery rules.
  observations_.push_back(center.addObserver(names::stopOrvane, [this](const platform::Notification&) {
    // driverPosting_ is set only while postRequest posts, and postRequest has already printed the
    // line, so this avoids a duplicate.
    if (!driverPosting_) print("post " + std::string(names::stopOrvane));
  }));
  // Brightness steps that the keys post (the driver prints its own).
  observations_.push_back(
      center.addObserver(names::systemBrightnessChanged, [this](const platform::Notification& n) {
        // Same suppression as for stopOrvane; setBrightness prints its own post line.
        if (driverPosting_) return;
        const auto it = n.userInfo.find(std::string(names::directionKey));
        // The direction must be held as a 64-bit integer; any other type, or a missing key, prints
        // "none".
        const auto* direction = it == n.userInfo.end() ? nullptr : std::get_if<std::int64_t>(&it->second);
        print("post " + std::string(names::systemBrightnessChanged) +
              " direction=" + (direction ? std::to_string(*direction) : std::string("none")));
      }));

  // Lists the starting displays once; a screen without a display id is printed as display 0.
  for (const auto& screen : mac_->displays().connected()) {
    const platform::Rect f = screen->frame();
    print("display " + std::to_string(screen->displayId().value_or(0)) + " \"" + screen->localizedName() +
          "\" frame (" + describe(f.x) + ", " + describe(f.y) + ", " + describe(f.width) + ", " +
          describe(f.height) + ") potential " + describe(screen->edrPotential()) + " brightness " +
          fixed(static_cast<double>(screen->brightnessLevel())));
  }
}

// The shell is stopped and the trace listener detached first, so teardown entries no longer call
// into a driver being dismantled. Observations are dropped before the engine and the application,
// so no notification posted during teardown reaches a handler. The log environment goes last,
// after everything that might still write to it.
SimulationDriver::~SimulationDriver() {
  stopShell();
  mac_->trace().setListener(nullptr);
  screenReport_.reset();
  observations_.clear();
  engine_.reset();
  app_.reset();
  screenViews_.reset();
  logEnvironment_.reset();
}

Analytics* SimulationDriver::usageEvents() {
  return analytics_.get();
}

// The SimMac's services as they are, except that displays, alerts and files are replaced by the
// echo wrappers. That way the application's calls to those three are printed.
platform::Platform SimulationDriver::wrappedPlatform() {
  const platform::Platform p = mac_->platform();
  return platform::Platform{
      .clock = p.clock,
      .main = p.main,
      .center = p.center,
      .preferences = p.preferences,
      .screens = p.screens,
      .screenLock = p.screenLock,
      .displays = *displays_,
      .brightness = p.brightness,
      .windows = p.windows,
      .gpu = p.gpu,
      .media = p.media,
      .alerts = *alerts_,
      .workspace = p.workspace,
      .windowServer = p.windowServer,
      .system = p.system,
      .bundle = p.bundle,
      .files = *files_,
      .http = p.http,
      .loginItems = p.loginItems,
      .powerSources = p.powerSources,
      .lowPowerMode = p.lowPowerMode,
      .application = p.application,
      .applicationFolders = p.applicationFolders,
      .processes = p.processes,
      .privilegedScripts = p.privilegedScripts,
      .settingsWindows = p.settingsWindows,
      .crashReporter = p.crashReporter,
      .updater = p.updater,
      .statusBar = p.statusBar,
      .input = p.input,
      .shapeLayers = p.shapeLayers,
  };
}

// The stamp is the loop's monotonic time in seconds with three decimals, padded to eight
// characters: 2.75 s gives "[   2.750] ".
void SimulationDriver::print(std::string_view text) {
  const double seconds = std::chrono::duration<double>(mac_->loop().monotonic()).count();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "[%8.3f] ", seconds);
  out_ << stamp;
  // One line per report, whatever the texts hold (alert messages span two lines).
  for (const char c : text) {
    // Newlines inside a text are written as a backslash and n, so every report stays on one output
    // line.
    if (c == '\n') {
      out_ << "\\n";
    } else {
      out_ << c;
    }
  }
  out_ << '\n';
}

// Prefixes the number of the script line being executed, as kept in lineNumber_.
void SimulationDriver::error(std::string_view text) {
  print("error: line " + std::to_string(lineNumber_) + ": " + std::string(text));
}

void SimulationDriver::traced(const std::string& entry) {
  // The application's own entries are handled there first; only unclaimed entries reach the checks
  // below.
  if (tracedApplication(entry)) return;
  if (entry.starts_with("brightness.set ")) {
    // An entry "brightness.set <display> <level>" is split at its first space into the display and
    // the level.
    const std::string rest = entry.substr(std::string_view("brightness.set ").size());
    const std::size_t space = rest.find(' ');
    print("brightness set display=" + rest.substr(0, space) + " level=" + rest.substr(space + 1));
    return;
  }
  const bool shown = entry.starts_with("win.front ") || entry.starts_with("win.frontRegardless ");
  // Only windows brought to the front or closed are reported; every other entry is ignored.
  if (!shown && !entry.starts_with("win.close ")) return;
  // The label is everything after the first space of the entry.
  const std::string label = entry.substr(entry.find(' ') + 1);
  // The newest window with that label is the one the entry is about.
  const auto& windows = mac_->windows().allWindows();
  const auto it =
      std::find_if(windows.rbegin(), windows.rend(), [&](const auto& w) { return w->label() == label; });
  // An entry about a window that no longer exists in the list is dropped silently.
  if (it == windows.rend()) return;
  const sim::SimWindow& window = **it;
  // The shell's windows go by their titles and may be shown again after a close.
  const bool titled = window.identifier().empty() && !window.props().title.empty();
  if (!shown) {
    // Closes of untitled windows are always printed.
    if (!titled) {
      print("window closed " + label);
    } else if (shownWindows_.erase(window.serial()) == 1) {
      print("window closed \"" + window.props().title + "\"");
    }
    return;
  }
  // A window brought to the front again is no news, unless it was closed in between.
  if (!shownWindows_.insert(window.serial()).second) return;
  std::string text = "window shown " + label;
  if (titled) {
    // The size is the content rectangle, rounded: 480.4 by 299.6 prints as 480x300.
    const auto content = window.contentRectForFrameRect(window.frame());
    text = "window shown \"" + window.props().title + "\" " + std::to_string(std::lround(content.width)) + "x" +
           std::to_string(std::lround(content.height));
  }
  const auto screen = window.screen();
  // The display is appended only when the window's screen has a display id.
  if (screen && screen->displayId()) text += " on display " + std::to_string(*screen->displayId());
  print(text);
}

void SimulationDriver::noteStateChange(bool posted) {
  // Before launch there is no engine and nothing is reported.
  if (!engine_) return;
  const OrvaneState state = engine_->orvaneState();
  // With posted, the state is printed with a note even if unchanged; otherwise only a change from
  // lastState_ prints. Either way lastState_ is updated.
  if (posted) {
    print("state " + std::string(caseName(state)) + " (orvaneStatusUpdated posted)");
  } else if (state != lastState_) {
    print("state " + std::string(caseName(state)));
  }
  lastState_ = state;
}

void SimulationDriver::postRequest(std::string_view name, bool withObject) {
  print("post " + std::string(name));
  // driverPosting_ is raised only for the duration of the post, so the observers for stopOrvane
  // and systemBrightnessChanged stay quiet while this line is already printed.
  driverPosting_ = true;
  if (withObject) {
    // withObject sends the request object as the notification's object; the other form sends none.
    mac_->center().post(std::string(name), std::string(names::requestObject));
  } else {
    mac_->center().post(std::string(name));
  }
  driverPosting_ = false;
}

void SimulationDriver::run(std::istream& script) {
  // The stream is held in script_ only while the loop runs.
  script_ = &script;
  std::string line;
  while (!quit_ && std::getline(script, line)) execute(line);
  script_ = nullptr;
  if (quit_) return;
  // A script without "quit" (or standard input closed) ends the program all the same, and the
  // program's end always gives the displays their colour settings back.
  if (!hasLaunched()) launch(false);
  print("> end of input: quit");
  quit();
  // Lets the termination work that quit started run, and reports it.
  settle();
}

void SimulationDriver::quit() {
  // Termination asks the delegate, which stops the engine: the colour settings come back.
  if (hasLaunched()) mac_->application().terminate();
  quit_ = true;
}

void SimulationDriver::settle() {
  // runReady runs what is due at the current time without moving the clock. The polls then follow
  // in the same order as each step of advance.
  mac_->runReady();
  noteStateChange(false);
  pollIndicators();
  pollShell();
  pollScreens();
  // The menu's Quit, or a move that relaunches the copy, ended the program.
  if (hasLaunched() && mac_->application().hasTerminated()) quit_ = true;
}

void SimulationDriver::enableCommand(const CommandLine&) {
  print("> enable");
  // Dereferences engine_; the command table launches first for commands not flagged beforeLaunch.
  engine_->requestEnable(false);
}

void SimulationDriver::disableCommand(const CommandLine&) {
  print("> disable");
  engine_->disableOrvane();
}

void SimulationDriver::toggleCommand(const CommandLine&) {
  // The menu and request commands post the same notifications the application listens for, rather
  // than calling the engine.
  postRequest(names::clickedToggleInMenuBar, true);
}

void SimulationDriver::stopCommand(const CommandLine&) {
  postRequest(names::stopOrvane, false);
}

void SimulationDriver::restartCommand(const CommandLine&) {
  postRequest(names::restartOrvane, true);
}

void SimulationDriver::eclipseCommand(const CommandLine&) {
  postRequest(names::clickedEclipseInMenuBar, true);
}

void SimulationDriver::lockCommand(const CommandLine&) {
  print("> lock");
  mac_->lock();
}

void SimulationDriver::unlockCommand(const CommandLine&) {
  print("> unlock");
  mac_->unlock();
}

void SimulationDriver::quitCommand(const CommandLine&) {
  print("> quit");
  quit();
}

void SimulationDriver::plugCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  // Serves both plug and unplug. It takes exactly one argument, and a word that is not a display
  // id gives the usage line.
  const auto id = argc == 1 ? parseDisplayId(args[1]) : std::nullopt;
  if (!id) {
    usage(std::string(command) + " DISPLAY_ID");
  } else if (command == "unplug" ? !unplug(*id) : !plug(*id)) {
    error(command == "unplug" ? "no display " + std::to_string(*id) + " is connected"
                              : "display " + std::to_string(*id) + " was not unplugged");
  }
}

void SimulationDriver::brightnessCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  if (argc != 2) {
    usage("brightness DISPLAY_ID LEVEL (LEVEL from 0 to 1)");
  } else if (const auto level = parseNumberIn(args[2], 0, 1); !level) {
    notANumber(args[2], "a level from 0 to 1");
  } else if (auto screen = connectedDisplay(args[1])) {
    setBrightness(*screen, static_cast<float>(*level));
  }
}

void SimulationDriver::edrCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  if (argc != 2 && argc != 3) {
    usage("edr DISPLAY_ID VALUE [SECONDS] | edr DISPLAY_ID auto");
  } else if (argc == 2 && args[2] == "auto") {
    if (auto screen = connectedDisplay(args[1])) {
      print("> edr display " + std::string(args[1]) + " follows the trigger windows again");
      screen->forceEdr(std::nullopt);
    }
  } else if (const auto value = parseNumberIn(args[2], 1, kMaxEdr); !value) {
    notANumber(args[2], "an EDR value from 1 to " + std::to_string(kMaxEdr));
  } else if (const auto seconds =
                 argc == 3 ? parseNumberIn(args[3], 0, kMaxWaitSeconds) : std::optional<double>(0.0);
             !seconds) {
    notANumber(args[3], "a number of seconds from 0 to " + std::to_string(kMaxWaitSeconds));
  } else if (auto screen = connectedDisplay(args[1])) {
    print("> edr display " + std::string(args[1]) + " " + fixed(*value) +
          (*seconds > 0 ? " over " + fixed(*seconds) + " s" : std::string()));
    screen->rampEdr(*value, ticks(*seconds));
  }
}

void SimulationDriver::gammaFailCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  // The code is parsed only with exactly two arguments. It must fit the CGError range, and 0 makes
  // writes succeed again.
  const auto code = argc == 2 ? parseInteger(args[2]) : std::nullopt;
  if (argc != 2) {
    usage("gamma-fail DISPLAY_ID CODE (0: writes succeed again)");
  } else if (!code || *code < std::numeric_limits<CGError>::min() ||
             *code > std::numeric_limits<CGError>::max()) {
    notANumber(args[2], "a result code");
  } else if (auto screen = connectedDisplay(args[1])) {
    const std::string display(args[1]);
    print(*code == 0 ? "> gamma writes on display " + display + " succeed"
                     : "> gamma writes on display " + display + " fail with " + std::to_string(*code));
    screen->setGammaSetError(static_cast<CGError>(*code));
  }
}

void SimulationDriver::refuseRestoreCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  if (argc != 2 || (args[2] != "on" && args[2] != "off")) {
    usage("refuse-restore DISPLAY_ID on|off");
  } else if (auto screen = connectedDisplay(args[1])) {
    const bool refused = args[2] == "on";
    print("> display " + std::string(args[1]) + (refused ? " refuses" : " accepts") + " the colour restore");
    screen->setRestoreRefused(refused);
  }
}

void SimulationDriver::answerCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  if (argc < 1) {
    usage("answer BUTTON_TITLE");
  } else {
    // The title is the rest of the line after the command, unquoted, so button titles may contain
    // spaces.
    answerAlert(unquoted(restOfLine(line, args, 1)));
  }
}

void SimulationDriver::videoCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  if (argc != 2 || (args[2] != "ready" && args[2] != "failed" && args[2] != "unknown")) {
    usage("video DISPLAY_ID ready|failed|unknown");
  } else if (const auto id = parseDisplayId(args[1]); !id) {
    notANumber(args[1], "a display id");
  } else {
    setVideoStatus(*id, args[2]);
  }
}

void SimulationDriver::invertCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  if (argc != 1 || (args[1] != "on" && args[1] != "off")) {
    usage("invert on|off");
  } else {
    print("> invert colours " + std::string(args[1]));
    mac_->workspace().setInvertColors(args[1] == "on");
  }
}

void SimulationDriver::setCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  if (argc < 2) {
    usage("set KEY VALUE");
  } else {
    // The value is the whole rest of the line after the key, so it may contain spaces.
    setPreference(args[1], restOfLine(line, args, 2));
  }
}

void SimulationDriver::waitCommand(const CommandLine& call) {
  const auto& [command, args, argc, line] = call;
  if (argc != 1) {
    usage("wait SECONDS");
  } else if (const auto seconds = parseNumberIn(args[1], 0, kMaxWaitSeconds); !seconds) {
    notANumber(args[1], "a number of seconds from 0 to " + std::to_string(kMaxWaitSeconds));
  } else {
    // The only place virtual time moves forward.
    advance(ticks(*seconds));
  }
}

void SimulationDriver::advance(platform::Ticks duration) {
  auto& loop = mac_->loop();
  // The target is fixed before any timer runs, so timers scheduled along the way do not extend the
  // wait.
  const platform::Ticks target = loop.monotonic() + duration;
  // From one due time to the next, so that what is only visible between them (the indicator's
  // fade) is reported at its own time.
  for (auto due = loop.nextDue(); due && *due <= target; due = loop.nextDue()) {
    // Clamped at zero, so a due time already passed is run without moving the clock backwards.
    loop.advance(std::max(*due - loop.monotonic(), platform::Ticks{0}));
    noteStateChange(false);
    pollIndicators();
    pollShell();
    pollScreens();
  }
  // The remainder up to the target, even when nothing more is due.
  loop.advance(target - loop.monotonic());
  noteStateChange(false);
  pollIndicators();
  pollShell();
  pollScreens();
}

void SimulationDriver::pollIndicators() {
  // A display's indicator is its open window "orvane-ui-<id>"; it shows while its content is not
  // transparent.
  static constexpr std::string_view kIndicatorPrefix = "orvane-ui-";
  // Rebuilt on every poll from the live windows. A window whose identifier has no numeric suffix
  // is skipped.
  std::map<DisplayId, bool> visible;
  for (const auto& window : mac_->windows().liveWindows()) {
    if (!window->identifier().starts_with(kIndicatorPrefix)) continue;
    const auto id = parseDisplayId(std::string_view(window->identifier()).substr(kIndicatorPrefix.size()));
    if (!id) continue;
    const auto content = window->contentView();
    visible[*id] = content && content->alpha() > 0;
  }
  // Only transitions print. A display whose window is gone drops out of the map without a line.
  for (const auto& [id, shown] : visible) {
    const auto before = indicatorsVisible_.find(id);
    const bool was = before != indicatorsVisible_.end() && before->second;
    if (shown && !was) print("indicator shown on display " + std::to_string(id));
    if (!shown && was) print("indicator fading out on display " + std::to_string(id));
  }
  indicatorsVisible_ = std::move(visible);
}

bool SimulationDriver::unplug(DisplayId id) {
  const auto screen = mac_->displays().screen(id);
  if (!screen) return false;
  print("> unplug display " + std::to_string(id) + " \"" + screen->localizedName() + "\"");
  // The display's spec is kept so that plug can bring the same display back later.
  unplugged_[id] = screen->spec();
  mac_->displays().remove(id);
  return true;
}

bool SimulationDriver::plug(DisplayId id) {
  const auto it = unplugged_.find(id);
  // Only a display this driver unplugged, and which is not connected again, can be plugged.
  if (it == unplugged_.end() || mac_->displays().screen(id)) return false;
  print("> plug display " + std::to_string(id) + " \"" + it->second.name + "\"");
  // A built-in panel comes back as the first screen.
  const bool first = it->second.builtin;
  mac_->displays().add(it->second, first ? std::optional<std::size_t>(0) : std::nullopt);
  unplugged_.erase(it);
  return true;
}

void SimulationDriver::setBrightness(sim::SimScreen& screen, float level) {
  // The direction is -1 for a lower level, and 1 otherwise, including an unchanged level.
  const std::int64_t direction = level < screen.brightnessLevel() ? -1 : 1;
  print("> brightness display " + std::to_string(screen.displayId().value_or(0)) + " " +
        fixed(static_cast<double>(level)));
  screen.setBrightnessLevel(level);
  print("post " + std::string(names::systemBrightnessChanged) + " direction=" + std::to_string(direction));
  // As in postRequest: the line is printed here, and the flag silences the observer while posting.
  driverPosting_ = true;
  mac_->center().post(std::string(names::systemBrightnessChanged), {},
                      {{std::string(names::directionKey), direction}});
  driverPosting_ = false;
}

void SimulationDriver::answerAlert(std::string_view title) {
  const auto& pending = mac_->alerts().pending();
  if (pending.empty()) {
    error("no alert is open");
    return;
  }
  // Only the oldest pending alert is answered, through clickButton with index 0.
  const auto& alert = pending.front();
  const std::string display = alert.displayId ? std::to_string(*alert.displayId) : std::string("none");
  std::string buttons;
  for (const auto& button : alert.alert.buttons) buttons += " [" + button + "]";
  if (!mac_->alerts().clickButton(0, title)) {
    // A title the alert lacks lists the alert's buttons in the error.
    error("the alert on display " + display + " has no button \"" + std::string(title) + "\":" + buttons);
    return;
  }
  print("> answer [" + std::string(title) + "] to the alert on display " + display);
}

void SimulationDriver::setVideoStatus(DisplayId id, std::string_view status) {
  // The player on the content of the display's open trigger window "orvane-hdr-<id>".
  platform::VideoPlayerRef player;
  const std::string identifier = "orvane-hdr-" + std::to_string(id);
  // Display 3 looks for window "orvane-hdr-3". The loop goes through every live window, so the
  // last matching window's newest player wins.
  for (const auto& window : mac_->windows().liveWindows()) {
    const auto content = window->simContentView();
    if (window->identifier() == identifier && content && !content->players().empty()) {
      player = content->players().back().player;
    }
  }
  if (!player) {
    error("display " + std::to_string(id) + " has no fallback video (set useWhiteFallback true, then enable)");
    return;
  }
  print("> video on display " + std::to_string(id) + " " + std::string(status));
  // Any status other than ready or failed maps to Unknown; videoCommand admits only these three
  // words.
  mac_->media().setStatus(player, status == "ready"    ? platform::PlayerStatus::ReadyToPlay
                                  : status == "failed" ? platform::PlayerStatus::Failed
                                                       : platform::PlayerStatus::Unknown);
}

bool SimulationDriver::setPreference(std::string_view key, std::string_view value) {
  auto& store = mac_->preferences().standard();
  std::string shown;
  // The type is chosen in order: true/false as a bool, then an integer, then a floating-point
  // number, then an unquoted string. "5" is stored as an integer, "0.5" as a number, and "\"abc\""
  // as the string abc.
  if (value == "true" || value == "false") {
    store.set(key, value == "true");
    shown = std::string(value);
  } else if (const auto integer = parseInteger(value)) {
    store.set(key, *integer);
    shown = std::to_string(*integer);
  } else if (const auto number = parseNumber(value)) {
    store.set(key, *number);
    shown = describe(*number);
  } else {
    value = unquoted(value);
    store.set(key, std::string(value));
    shown = "\"" + std::string(value) + "\"";
  }
  print("> set " + std::string(key) + " = " + shown);
  // Always true; every value is stored as one of the four types.
  return true;
}

}  // namespace orvane::driver

#include "Orvane/Driver/SimulationDriver.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>

#include "Orvane/Engine/NotificationNames.h"
#include "Orvane/Engine/PopupBrightnessOverlayView_Quorrel.h"

namespace orvane::driver {

namespace names = notification_names;
using platform::DisplayId;

namespace {

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

std::optional<double> parseNumber(std::string_view text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<DisplayId> parseDisplayId(std::string_view text) {
  const auto value = parseInteger(text);
  if (!value || *value < 0 || *value > 0xFFFFFFFFLL) return std::nullopt;
  return static_cast<DisplayId>(*value);
}

std::string fixed(double value, int digits = 3) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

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

// The simulated Mac's files, with every write to an open file (only the technical log opens
// files) echoed line by line.
class SimulationDriver::EchoFiles final : public platform::FileSystem {
 public:
  EchoFiles(platform::FileSystem& inner, std::function<void(std::string_view)> echo)
      : inner_(inner), echo_(std::move(echo)) {}

  std::optional<std::filesystem::path> applicationSupportDirectory() const override {
    return inner_.applicationSupportDirectory();
  }
  std::filesystem::path temporaryDirectory() const override { return inner_.temporaryDirectory(); }
  bool createDirectories(const std::filesystem::path& path) override {
    return inner_.createDirectories(path);
  }
  bool exists(const std::filesystem::path& path) const override { return inner_.exists(path); }
  bool createEmptyFile(const std::filesystem::path& path) override { return inner_.createEmptyFile(path); }
  std::unique_ptr<platform::File> openReadWrite(const std::filesystem::path& path) override {
    auto file = inner_.openReadWrite(path);
    if (!file) return nullptr;
    return std::make_unique<EchoFile>(std::move(file), echo_);
  }
  std::optional<std::string> readAll(const std::filesystem::path& path) const override {
    return inner_.readAll(path);
  }
  bool replaceAtomically(const std::filesystem::path& path, std::string_view content,
                         std::filesystem::perms mode) override {
    return inner_.replaceAtomically(path, content, mode);
  }
  bool removeFile(const std::filesystem::path& path) override { return inner_.removeFile(path); }

 private:
  class EchoFile final : public platform::File {
   public:
    EchoFile(std::unique_ptr<platform::File> inner, std::function<void(std::string_view)> echo)
        : inner_(std::move(inner)), echo_(std::move(echo)) {}
    std::optional<std::uint64_t> seekToEnd() override { return inner_->seekToEnd(); }
    bool seek(std::uint64_t offset) override { return inner_->seek(offset); }
    std::optional<std::string> readToEnd() override { return inner_->readToEnd(); }
    bool write(std::string_view bytes) override {
      const bool ok = inner_->write(bytes);
      if (ok) echo_(bytes);
      return ok;
    }
    bool truncate(std::uint64_t length) override { return inner_->truncate(length); }
    bool close() override { return inner_->close(); }

   private:
    std::unique_ptr<platform::File> inner_;
    std::function<void(std::string_view)> echo_;
  };

  platform::FileSystem& inner_;
  std::function<void(std::string_view)> echo_;
};

// The simulated display services, reporting every transfer-table write and colour restore.
class SimulationDriver::EchoDisplays final : public platform::DisplayConfig {
 public:
  EchoDisplays(platform::DisplayConfig& inner, SimulationDriver& driver) : inner_(inner), driver_(driver) {}

  bool isBuiltin(DisplayId id) const override { return inner_.isBuiltin(id); }
  platform::Size physicalSize(DisplayId id) const override { return inner_.physicalSize(id); }
  std::optional<platform::DisplayMode> currentMode(DisplayId id) const override {
    return inner_.currentMode(id);
  }
  platform::CGError getTransfer(DisplayId id, std::uint32_t capacity, std::span<float> red,
                                std::span<float> green, std::span<float> blue,
                                std::uint32_t& sampleCount) override {
    return inner_.getTransfer(id, capacity, red, green, blue, sampleCount);
  }
  platform::CGError setTransfer(DisplayId id, std::uint32_t count, std::span<const float> red,
                                std::span<const float> green, std::span<const float> blue) override {
    const platform::CGError result = inner_.setTransfer(id, count, red, green, blue);
    float peak = 0;
    for (std::size_t i = 0; i < count && i < red.size() && i < green.size() && i < blue.size(); ++i) {
      peak = std::max({peak, red[i], green[i], blue[i]});
    }
    std::string line = "gamma written display=" + std::to_string(id) + " samples=" + std::to_string(count) +
                       " peak=" + fixed(static_cast<double>(peak));
    if (result != 0) line += " failed error=" + std::to_string(result);
    driver_.print(line);
    return result;
  }
  void restoreColorSyncSettings() override {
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
    const auto screen = host ? host->screen() : nullptr;
    const auto id = screen ? screen->displayId() : std::nullopt;
    std::string line = "alert on display " + (id ? std::to_string(*id) : std::string("none")) + ": \"" +
                       alert.messageText + "\"";
    if (!alert.informativeText.empty()) line += " \"" + alert.informativeText + "\"";
    for (const auto& button : alert.buttons) line += " [" + button + "]";
    driver_.print(line);
    inner_.beginSheet(host, std::move(alert), std::move(completion));
  }

 private:
  platform::Alerts& inner_;
  SimulationDriver& driver_;
};

class SimulationDriver::EchoAnalytics final : public Analytics {
 public:
  explicit EchoAnalytics(SimulationDriver& driver) : driver_(driver) {}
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
  files_ = std::make_unique<EchoFiles>(mac_->files(), [this](std::string_view bytes) {
    // Each line without its wall-clock stamp: the virtual time in front says when.
    static constexpr std::size_t kStampLength = std::string_view("2025-03-01 14:07:09.512 ").size();
    std::size_t start = 0;
    while (start < bytes.size()) {
      std::size_t end = bytes.find('\n', start);
      if (end == std::string_view::npos) end = bytes.size();
      std::string_view line = bytes.substr(start, end - start);
      if (line.size() >= kStampLength && line[4] == '-' && line[10] == ' ') line.remove_prefix(kStampLength);
      print("log " + std::string(line));
      start = end + 1;
    }
  });
  displays_ = std::make_unique<EchoDisplays>(mac_->displays(), *this);
  alerts_ = std::make_unique<EchoAlerts>(mac_->alerts(), *this);
  analytics_ = std::make_unique<EchoAnalytics>(*this);
  logEnvironment_ =
      std::make_unique<ScopedTechnicalLogEnvironment>(TechnicalLogEnvironment{files_.get(), &mac_->loop()});

  mac_->trace().setListener([this](const std::string& entry) { traced(entry); });
  engine_ = OrvaneMain::create(wrappedPlatform(), EngineSeams{.analytics = analytics_.get()});

  auto& center = mac_->center();
  center.addObserver(this, std::string(names::orvaneStatusUpdated),
                     [this](const platform::Notification&) { noteStateChange(true); });
  center.addObserver(this, std::string(names::regularBrightnessUpdated),
                     [this](const platform::Notification& n) {
                       const auto it = n.userInfo.find(std::string(names::brightnessKey));
                       print("notification regularBrightnessUpdated brightness=" +
                             (it == n.userInfo.end() ? std::string("none") : valueText(it->second)));
                     });
  // The system reports new screen parameters; the application relays them (the request, then
  // the brightness pass) after the report is printed.
  screenReport_ = mac_->displays().observeScreenParameters(
      [this](const platform::ScreenParametersChange&) { print("screen parameters changed"); });
  center.addObserver(this, std::string(names::applicationDidChangeScreenParameters),
                     [this](const platform::Notification&) {
                       print("post " + std::string(names::applicationDidChangeScreenParameters));
                     });
  relay_ = std::make_unique<PlatformEventRelay>(mac_->platform(), engine_);

  for (const auto& screen : mac_->displays().connected()) {
    const platform::Rect f = screen->frame();
    print("display " + std::to_string(screen->displayId().value_or(0)) + " \"" + screen->localizedName() +
          "\" frame (" + describe(f.x) + ", " + describe(f.y) + ", " + describe(f.width) + ", " +
          describe(f.height) + ") potential " + describe(screen->edrPotential()) + " brightness " +
          fixed(static_cast<double>(screen->brightnessLevel())));
  }
}

SimulationDriver::~SimulationDriver() {
  mac_->trace().setListener(nullptr);
  relay_.reset();
  screenReport_.reset();
  mac_->center().removeObserver(this);
  engine_.reset();
  logEnvironment_.reset();
}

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
  };
}

const char* SimulationDriver::commandHelp() {
  return "Commands, one per line (\"#\" starts a comment):\n"
         "  enable                   the user wants the boost on\n"
         "  disable                  the user turns the boost off\n"
         "  toggle                   the menu's toggle\n"
         "  stop | restart | eclipse the engine's requests\n"
         "  lock | unlock            the screen locks or unlocks\n"
         "  unplug ID | plug ID      a display goes or comes back\n"
         "  brightness ID LEVEL      the user sets a display's brightness (0...1) with the keys\n"
         "  invert on|off            accessibility colour inversion\n"
         "  set KEY VALUE            a preference (true/false, a number, or a text)\n"
         "  wait SECONDS             virtual time passes\n"
         "  quit                     the program terminates\n";
}

void SimulationDriver::print(std::string_view text) {
  const double seconds = std::chrono::duration<double>(mac_->loop().monotonic()).count();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "[%8.3f] ", seconds);
  out_ << stamp << text << '\n';
}

void SimulationDriver::error(std::string_view text) {
  print("error: line " + std::to_string(lineNumber_) + ": " + std::string(text));
}

void SimulationDriver::traced(const std::string& entry) {
  if (entry.starts_with("brightness.set ")) {
    const std::string rest = entry.substr(std::string_view("brightness.set ").size());
    const std::size_t space = rest.find(' ');
    print("brightness set display=" + rest.substr(0, space) + " level=" + rest.substr(space + 1));
    return;
  }
  const bool shown = entry.starts_with("win.front ") || entry.starts_with("win.frontRegardless ");
  if (!shown && !entry.starts_with("win.close ")) return;
  const std::string label = entry.substr(entry.find(' ') + 1);
  // The newest window with that label is the one the entry is about.
  const auto& windows = mac_->windows().allWindows();
  const auto it =
      std::find_if(windows.rbegin(), windows.rend(), [&](const auto& w) { return w->label() == label; });
  if (it == windows.rend()) return;
  const sim::SimWindow& window = **it;
  if (!shown) {
    print("window closed " + label);
    return;
  }
  // A window brought to the front again is no news.
  if (!shownWindows_.insert(window.serial()).second) return;
  std::string text = "window shown " + label;
  const auto screen = window.screen();
  if (screen && screen->displayId()) text += " on display " + std::to_string(*screen->displayId());
  print(text);
}

void SimulationDriver::noteStateChange(bool posted) {
  const OrvaneState state = engine_->orvaneState();
  if (posted) {
    print("state " + std::string(caseName(state)) + " (orvaneStatusUpdated posted)");
  } else if (state != lastState_) {
    print("state " + std::string(caseName(state)));
  }
  lastState_ = state;
}

void SimulationDriver::postRequest(std::string_view name, bool withObject) {
  print("post " + std::string(name));
  if (withObject) {
    mac_->center().post(std::string(name), std::string(names::requestObject));
  } else {
    mac_->center().post(std::string(name));
  }
}

void SimulationDriver::run(std::istream& script) {
  std::string line;
  while (!quit_ && std::getline(script, line)) execute(line);
}

bool SimulationDriver::execute(std::string_view line) {
  if (quit_) return false;
  ++lineNumber_;
  if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
  const auto args = words(line);
  if (args.empty()) return true;
  const std::string_view command = args[0];
  const std::size_t argc = args.size() - 1;
  auto usage = [&](std::string_view form) { error("usage: " + std::string(form)); };

  if (command == "enable" && argc == 0) {
    print("> enable");
    engine_->requestEnable(false);
  } else if (command == "disable" && argc == 0) {
    print("> disable");
    engine_->disableOrvane();
  } else if (command == "toggle" && argc == 0) {
    postRequest(names::clickedToggleInMenuBar, true);
  } else if (command == "stop" && argc == 0) {
    postRequest(names::stopOrvane, false);
  } else if (command == "restart" && argc == 0) {
    postRequest(names::restartOrvane, true);
  } else if (command == "eclipse" && argc == 0) {
    postRequest(names::clickedEclipseInMenuBar, true);
  } else if (command == "lock" && argc == 0) {
    print("> lock");
    mac_->lock();
  } else if (command == "unlock" && argc == 0) {
    print("> unlock");
    mac_->unlock();
  } else if (command == "unplug" || command == "plug") {
    const auto id = argc == 1 ? parseDisplayId(args[1]) : std::nullopt;
    if (!id) {
      usage(std::string(command) + " DISPLAY_ID");
    } else if (command == "unplug" ? !unplug(*id) : !plug(*id)) {
      error(command == "unplug" ? "no display " + std::to_string(*id) + " is connected"
                                : "display " + std::to_string(*id) + " was not unplugged");
    }
  } else if (command == "brightness") {
    const auto id = argc == 2 ? parseDisplayId(args[1]) : std::nullopt;
    const auto level = argc == 2 ? parseNumber(args[2]) : std::nullopt;
    if (!id || !level || *level < 0 || *level > 1) {
      usage("brightness DISPLAY_ID LEVEL (LEVEL from 0 to 1)");
    } else if (!setBrightness(*id, static_cast<float>(*level))) {
      error("no display " + std::to_string(*id) + " is connected");
    }
  } else if (command == "invert") {
    if (argc != 1 || (args[1] != "on" && args[1] != "off")) {
      usage("invert on|off");
    } else {
      print("> invert colours " + std::string(args[1]));
      mac_->workspace().setInvertColors(args[1] == "on");
    }
  } else if (command == "set") {
    if (argc < 2) {
      usage("set KEY VALUE");
    } else {
      const std::size_t at = line.find(args[2], args[1].data() + args[1].size() - line.data());
      std::string_view value = line.substr(at);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) {
        value.remove_suffix(1);
      }
      setPreference(args[1], value);
    }
  } else if (command == "wait") {
    const auto seconds = argc == 1 ? parseNumber(args[1]) : std::nullopt;
    if (!seconds || *seconds < 0 || *seconds > 1e7) {
      usage("wait SECONDS");
    } else {
      advance(std::chrono::duration_cast<platform::Ticks>(std::chrono::duration<double>(*seconds)));
    }
  } else if (command == "quit" && argc == 0) {
    print("> quit");
    // Termination asks the engine to stop, which restores the displays' colour settings.
    postRequest(names::stopOrvane, false);
    quit_ = true;
  } else {
    const bool known = command == "enable" || command == "disable" || command == "toggle" ||
                       command == "stop" || command == "restart" || command == "eclipse" ||
                       command == "lock" || command == "unlock" || command == "quit";
    if (known) {
      usage(std::string(command) + " (takes no arguments)");
    } else {
      error("unknown command '" + std::string(command) + "'");
    }
  }
  mac_->runReady();
  noteStateChange(false);
  pollIndicators();
  return !quit_;
}

void SimulationDriver::advance(platform::Ticks duration) {
  auto& loop = mac_->loop();
  const platform::Ticks target = loop.monotonic() + duration;
  // From one due time to the next, so that what is only visible between them (the indicator's
  // fade) is reported at its own time.
  for (auto due = loop.nextDue(); due && *due <= target; due = loop.nextDue()) {
    loop.advance(std::max(*due - loop.monotonic(), platform::Ticks{0}));
    noteStateChange(false);
    pollIndicators();
  }
  loop.advance(target - loop.monotonic());
  noteStateChange(false);
  pollIndicators();
}

void SimulationDriver::pollIndicators() {
  std::map<DisplayId, bool> visible;
  for (const auto& [id, window] : engine_->quorrelUIWindows()) {
    const auto popup = engine_->indicatorView(id);
    visible[id] = popup && !window->isClosed() && popup->view()->alpha() > 0;
  }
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
  unplugged_[id] = screen->spec();
  mac_->displays().remove(id);
  return true;
}

bool SimulationDriver::plug(DisplayId id) {
  const auto it = unplugged_.find(id);
  if (it == unplugged_.end() || mac_->displays().screen(id)) return false;
  print("> plug display " + std::to_string(id) + " \"" + it->second.name + "\"");
  // A built-in panel comes back as the first screen.
  const bool first = it->second.builtin;
  mac_->displays().add(it->second, first ? std::optional<std::size_t>(0) : std::nullopt);
  unplugged_.erase(it);
  return true;
}

bool SimulationDriver::setBrightness(DisplayId id, float level) {
  const auto screen = mac_->displays().screen(id);
  if (!screen) return false;
  const std::int64_t direction = level < screen->brightnessLevel() ? -1 : 1;
  print("> brightness display " + std::to_string(id) + " " + fixed(static_cast<double>(level)));
  screen->setBrightnessLevel(level);
  print("post " + std::string(names::systemBrightnessChanged) + " direction=" + std::to_string(direction));
  mac_->center().post(std::string(names::systemBrightnessChanged), {},
                      {{std::string(names::directionKey), direction}});
  return true;
}

bool SimulationDriver::setPreference(std::string_view key, std::string_view value) {
  auto& store = mac_->preferences().standard();
  std::string shown;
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
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    store.set(key, std::string(value));
    shown = "\"" + std::string(value) + "\"";
  }
  print("> set " + std::string(key) + " = " + shown);
  return true;
}

}  // namespace orvane::driver

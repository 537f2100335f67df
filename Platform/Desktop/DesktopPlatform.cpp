#include "Platform/Desktop/DesktopPlatform.h"

#include <optional>

#include "Platform/Desktop/Ui/DesktopAlerts.h"
#include "Platform/Desktop/DesktopApplication.h"
#include "Platform/Desktop/DBus/DesktopColorScheme.h"
#include "Platform/Desktop/DBus/StatusNotifierWatch.h"
#include "Platform/Desktop/Ui/DesktopSettingsWindows.h"
#include "Platform/Desktop/DesktopInput.h"
#include "Platform/Desktop/Ui/DesktopShapeLayers.h"
#include "Platform/Desktop/Ui/DesktopStatusBar.h"
#include "Platform/Desktop/DesktopDisplayConfig.h"
#include "Platform/Desktop/X11/RandrGammaMethod.h"
#include "Platform/Desktop/DesktopMedia.h"
#include "Platform/Desktop/DesktopScreens.h"
#include "Platform/Desktop/Ui/DesktopWindows.h"
#include "Platform/Desktop/Linux/PanelBrightness.h"
#include "Platform/Desktop/Ui/QmlScreenHost.h"
#include "Platform/Desktop/QtMainLoop.h"
#include "Platform/Desktop/DesktopServices.h"
#include "Platform/Desktop/SimulatedBrightnessKeys.h"
#include "Platform/Desktop/SimulatedFallbackVideo.h"
#include "Platform/Desktop/X11/TaskbarPresence.h"
#include "Platform/Desktop/X11/X11HotKeys.h"
#include "Platform/Desktop/X11/XDisplayHandle.h"
#include "Platform/Host/CurlHttpClient.h"
#include "Platform/Host/HostApplicationFolders.h"
#include "Platform/Host/HostSoftwareUpdates.h"
#include "Platform/Host/HostClock.h"
#include "Platform/Host/JsonFilePreferences.h"
#include "Platform/Host/LinuxSystemInfo.h"
#include "Platform/Host/PosixChildProcesses.h"
#include "Platform/Host/PosixFileSystem.h"
#include "Platform/Host/XdgAutostartLoginItems.h"
#include "Platform/Host/XdgDirectories.h"

namespace orvane::platform::desktop {

namespace {

// X11 has no public window list in the window server's shape and no Spaces: both calls fail,
// which the engine reports as such.
class DesktopWindowServer final : public WindowServer {
 public:
  std::optional<PlistValue> windowList(std::uint32_t) override { return std::nullopt; }
  std::optional<PlistValue> managedDisplaySpaces() override { return std::nullopt; }
};

// Takes the folder given in the options first, then the suites' default folder, then a fixed
// subfolder of the temporary directory when no default can be found.
std::filesystem::path preferencesFolder(const DesktopOptions& options) {
  if (!options.preferencesFolder.empty()) return options.preferencesFolder;
  if (auto folder = host::JsonFilePreferencesSuites::defaultPreferencesFolder()) return *folder;
  return std::filesystem::temp_directory_path() / "orvane-preferences";
}

// The gamma method for this session's displays. Another method joins here, ahead of those it
// should win over. RandR comes last: without the extension it reaches no display, and every
// table call then fails as for an unknown display.
std::unique_ptr<GammaMethod> gammaMethod(XDisplayHandle& x) {
  return std::make_unique<RandrGammaMethod>(x);
}

// The program's own path from /proc/self/exe, used for the autostart entry and the application
// folder. When the link cannot be read, the bare name "orvane" is used.
std::filesystem::path thisProgram() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path("orvane") : exe;
}

}  // namespace

struct DesktopPlatform::Services {
  // Members listed here are built before the body runs. Those the initializer list passes along
  // (loop, x, taskbar, services) are declared earlier and so already exist. trayHosts and
  // colorScheme are still null here, and the status bar's facts answer nullopt until the body
  // fills them in.
  explicit Services(const DesktopOptions& options)
      : preferences(preferencesFolder(options), {.main = &loop, .report = options.preferencesReport}),
        taskbar(x),
        screens(loop, x),
        services(loop, {}),
        alerts(loop, &taskbar),
        system("/", {}, options.launchedAtLogin),
        bundle(options.resources),
        loginItems(host::XdgAutostartLoginItems::defaultAutostartFolder(host::processEnvironment)
                       .value_or(std::filesystem::temp_directory_path() / "orvane-autostart"),
                   thisProgram(), std::string(host::JsonFilePreferencesSuites::kApplicationIdentifier)),
        input(loop, services.hotKeys()),
        statusBar(
            loop, options.resources / "images", services.x11(),
            DesktopTrayFacts{
                .statusNotifierHost =
                    [this] { return trayHosts ? trayHosts->hostRegistered() : std::nullopt; },
                .prefersDark = [this] { return colorScheme ? colorScheme->prefersDark() : std::nullopt; },
            }) {
    // What the session bus says of the desktop; both answer later, from the event loop.
    trayHosts = std::make_unique<StatusNotifierWatch>(QDBusConnection::sessionBus(),
                                                      [this] { statusBar.desktopChanged(); });
    colorScheme = std::make_unique<DesktopColorScheme>(QDBusConnection::sessionBus(),
                                                       [this] { statusBar.desktopChanged(); });
    // Exactly one of standIn and realConfig/backlight is set, and platform() dereferences
    // whichever belongs to the choice. The backlight's callback keeps a plain pointer to
    // realConfig, which is declared before it and so is destroyed after it.
    if (options.standInDisplays) {
      standIn.emplace(options.standInDisplays(loop, clock, screens));
    } else {
      realConfig = std::make_unique<DesktopDisplayConfig>(x, gammaMethod(x));
      backlight = std::make_unique<PanelBrightness>(
          [config = realConfig.get()](DisplayId id) { return config->isBuiltin(id); });
    }
    windows = std::make_unique<DesktopWindows>(standIn ? standIn->screens : static_cast<Screens&>(screens), x,
                                               options.resources, &taskbar);
    // Overlays are kept on top only when the X11 services are available.
    if (services.x11()) windows->keepOverlaysOnTop(services.x11());
    if (standIn && standIn->attachWindows) standIn->attachWindows(windows.get());
    // The simulated displays answer the fallback video's stand-in, as the simulated Mac's do.
    if (standIn) simulatedVideo = std::make_unique<SimulatedFallbackVideo>(loop, *windows, bundle);
    application = std::make_unique<DesktopApplication>(*windows, taskbar);
    // A Qt Quick loader given in the options wins over the plugin installed with the program.
    screenHost = std::make_unique<QmlScreenHost>(
        *windows, options.resources / "qml",
        options.quickScreens ? options.quickScreens : QmlScreenHost::plugin(QmlScreenHost::defaultPlugin()));
    settingsWindows = std::make_unique<DesktopSettingsWindows>(*windows, screenHost.get(), loop);
    // The real brightness keys step the stand-in built-in panels, as a Mac's keys step its own.
    if (standIn && services.hotKeys()) {
      simulatedBrightnessKeys = std::make_unique<SimulatedBrightnessKeys>(
          input, standIn->brightness, [this] {
            std::vector<DisplayId> builtin;
            for (const auto& screen : standIn->screens.screens())
              if (const auto id = screen->displayId(); id && standIn->displays.isBuiltin(*id)) builtin.push_back(*id);
            return builtin;
          });
    }
  }

  ~Services() {
    if (standIn && standIn->attachWindows) standIn->attachWindows(nullptr);
  }

  // Declared first because preferences, screens, alerts, input and the status bar are all given
  // the loop while they are built.
  QtMainLoop loop;
  host::HostClock clock;
  NotificationCenter center;
  host::JsonFilePreferencesSuites preferences;
  // Declared before taskbar, screens and realConfig, which use it, so the X connection outlives
  // the ramp restore in realConfig's destructor.
  XDisplayHandle x;
  TaskbarPresence taskbar;  // the Dock icon's counterpart: whether our windows are in the task bar
  DesktopScreens screens;
  std::optional<DisplayStandIn> standIn;
  std::unique_ptr<DesktopDisplayConfig> realConfig;
  std::unique_ptr<PanelBrightness> backlight;
  std::unique_ptr<DesktopWindows> windows;
  DesktopServices services;  // screen lock, workspace, power, hot keys
  DesktopWindowServer windowServer;
  DesktopMedia media;
  DesktopAlerts alerts;
  host::LinuxSystemInfo system;
  host::FileBundle bundle;
  host::PosixFileSystem files;
  host::CurlHttpClient http;
  host::XdgAutostartLoginItems loginItems;
  DesktopInput input;
  std::unique_ptr<SimulatedBrightnessKeys> simulatedBrightnessKeys;
  std::unique_ptr<SimulatedFallbackVideo> simulatedVideo;
  // Whether a StatusNotifierItem host is there, and the colour scheme the desktop prefers: for
  // the tray icon. They outlive the status bar, which asks them.
  std::unique_ptr<StatusNotifierWatch> trayHosts;
  std::unique_ptr<DesktopColorScheme> colorScheme;
  // Declared after trayHosts and colorScheme, so it is destroyed before the two objects its facts
  // callbacks read.
  DesktopStatusBar statusBar;
  DesktopShapeLayers shapeLayers;
  std::unique_ptr<DesktopApplication> application;
  // Programs stay where their package put them: the program's own folder is its application
  // folder, so no move is ever offered.
  host::HostApplicationFolders applicationFolders{thisProgram().parent_path().string()};
  host::PosixChildProcesses processes;
  host::NoPrivilegedScripts privilegedScripts;
  // The screens' QML views, the settings windows' toolbars among them.
  std::unique_ptr<QmlScreenHost> screenHost;
  std::unique_ptr<DesktopSettingsWindows> settingsWindows;
  host::NoCrashReporter crashReporter;
  // Declared after alerts, which it is given.
  host::PackageManagerUpdater updater{alerts};
};

DesktopPlatform::DesktopPlatform(DesktopOptions options) : s_(std::make_unique<Services>(options)) {}

DesktopPlatform::~DesktopPlatform() = default;

Platform DesktopPlatform::platform() {
  Screens& screens = s_->standIn ? s_->standIn->screens : s_->screens;
  DisplayConfig& displays = s_->standIn ? s_->standIn->displays : *s_->realConfig;
  BrightnessControl& brightness = s_->standIn ? s_->standIn->brightness : *s_->backlight;
  return Platform{
      .clock = s_->clock,
      .main = s_->loop,
      .center = s_->center,
      .preferences = s_->preferences,
      .screens = screens,
      .screenLock = s_->services.screenLock(),
      .displays = displays,
      .brightness = brightness,
      .windows = *s_->windows,
      .gpu = *s_->windows,
      .media = s_->simulatedVideo ? static_cast<Media&>(*s_->simulatedVideo) : s_->media,
      .alerts = s_->alerts,
      .workspace = s_->services.workspace(),
      .windowServer = s_->windowServer,
      .system = s_->system,
      .bundle = s_->simulatedVideo ? s_->simulatedVideo->bundle() : static_cast<Bundle&>(s_->bundle),
      .files = s_->files,
      .http = s_->http,
      .loginItems = s_->loginItems,
      .powerSources = s_->services.powerSources(),
      .lowPowerMode = s_->services.lowPowerMode(),
      .application = *s_->application,
      .applicationFolders = s_->applicationFolders,
      .processes = s_->processes,
      .privilegedScripts = s_->privilegedScripts,
      .settingsWindows = *s_->settingsWindows,
      .crashReporter = s_->crashReporter,
      .updater = s_->updater,
      .statusBar = s_->statusBar,
      .input = s_->input,
      .shapeLayers = s_->shapeLayers,
  };
}

void DesktopPlatform::finishPreferenceWrites() {
  // The exit deadline is begun first, so writes still waiting for another program's lock wait only
  // until that deadline.
  host::ExitDeadline::process().begin();
  s_->preferences.finishPendingWrites();
}

QtMainLoop& DesktopPlatform::loop() {
  return s_->loop;
}

DesktopScreens& DesktopPlatform::realScreens() {
  return s_->screens;
}

DesktopWindows& DesktopPlatform::windows() {
  return *s_->windows;
}

QmlScreenHost& DesktopPlatform::screenHost() {
  return *s_->screenHost;
}

DesktopApplication& DesktopPlatform::application() {
  return *s_->application;
}

DesktopAlerts& DesktopPlatform::alerts() {
  return s_->alerts;
}

DesktopInput& DesktopPlatform::input() {
  return s_->input;
}

XDisplayHandle& DesktopPlatform::x() {
  return s_->x;
}

bool DesktopPlatform::usesStandInDisplays() const {
  return s_->standIn.has_value();
}

}  // namespace orvane::platform::desktop

#include "Platform/Desktop/DesktopPlatform.h"

#include <optional>

#include "Platform/Desktop/DesktopAlerts.h"
#include "Platform/Desktop/DesktopInput.h"
#include "Platform/Desktop/DesktopShapeLayers.h"
#include "Platform/Desktop/DesktopStatusBar.h"
#include "Platform/Desktop/DesktopDisplayConfig.h"
#include "Platform/Desktop/DesktopMedia.h"
#include "Platform/Desktop/DesktopScreens.h"
#include "Platform/Desktop/DesktopWindows.h"
#include "Platform/Desktop/PanelBrightness.h"
#include "Platform/Desktop/QtMainLoop.h"
#include "Platform/Desktop/DesktopServices.h"
#include "Platform/Desktop/SimulatedBrightnessKeys.h"
#include "Platform/Desktop/X11HotKeys.h"
#include "Platform/Desktop/XConnection.h"
#include "Platform/Host/CurlHttpClient.h"
#include "Platform/Host/HostClock.h"
#include "Platform/Host/JsonFilePreferences.h"
#include "Platform/Host/LinuxSystemInfo.h"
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

std::filesystem::path preferencesFolder(const DesktopOptions& options) {
  if (!options.preferencesFolder.empty()) return options.preferencesFolder;
  if (auto folder = host::JsonFilePreferencesSuites::defaultPreferencesFolder()) return *folder;
  return std::filesystem::temp_directory_path() / "orvane-preferences";
}

std::filesystem::path thisProgram() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path("orvane") : exe;
}

}  // namespace

struct DesktopPlatform::Services {
  explicit Services(const DesktopOptions& options)
      : preferences(preferencesFolder(options)),
        screens(loop, x),
        services(loop, {}),
        alerts(loop),
        bundle(options.resources),
        loginItems(host::XdgAutostartLoginItems::defaultAutostartFolder(host::processEnvironment)
                       .value_or(std::filesystem::temp_directory_path() / "orvane-autostart"),
                   thisProgram(), std::string(host::JsonFilePreferencesSuites::kApplicationIdentifier)),
        input(loop, services.hotKeys()),
        statusBar(loop, input, options.resources / "images") {
    if (options.standInDisplays) {
      standIn.emplace(options.standInDisplays(loop, clock, screens));
    } else {
      realConfig = std::make_unique<DesktopDisplayConfig>(x);
      backlight = std::make_unique<PanelBrightness>(
          [config = realConfig.get()](DisplayId id) { return config->isBuiltin(id); });
    }
    windows = std::make_unique<DesktopWindows>(standIn ? standIn->screens : static_cast<Screens&>(screens), x,
                                               options.resources);
    if (standIn && standIn->attachWindows) standIn->attachWindows(windows.get());
    // The real brightness keys step the stand-in built-in panels, as a Mac's keys step its own.
    if (standIn && services.hotKeys()) {
      simulatedBrightnessKeys = std::make_unique<SimulatedBrightnessKeys>(
          loop, services.hotKeys()->brightnessKeys(), standIn->brightness, [this] {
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

  QtMainLoop loop;
  host::HostClock clock;
  NotificationCenter center;
  host::JsonFilePreferencesSuites preferences;
  XConnection x;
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
  DesktopStatusBar statusBar;
  DesktopShapeLayers shapeLayers;
};

DesktopPlatform::DesktopPlatform(DesktopOptions options) : s_(std::make_unique<Services>(options)) {}

DesktopPlatform::~DesktopPlatform() = default;

Platform DesktopPlatform::platform() {
  Screens& screens = s_->standIn ? s_->standIn->screens : s_->screens;
  DisplayConfig& displays = s_->standIn ? s_->standIn->displays : *s_->realConfig;
  BrightnessControl& brightness = s_->standIn ? s_->standIn->brightness : *s_->backlight;
  return Platform{s_->clock,     s_->loop,   s_->center,   s_->preferences, screens,
                  s_->services.screenLock(), displays, brightness, *s_->windows, *s_->windows,
                  s_->media,     s_->alerts, s_->services.workspace(), s_->windowServer, s_->system,
                  s_->bundle,    s_->files,  s_->http,     s_->loginItems,   s_->services.powerSources(),
                  s_->services.lowPowerMode(), s_->statusBar, s_->input, s_->shapeLayers};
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

DesktopAlerts& DesktopPlatform::alerts() {
  return s_->alerts;
}

XConnection& DesktopPlatform::x() {
  return s_->x;
}

bool DesktopPlatform::usesStandInDisplays() const {
  return s_->standIn.has_value();
}

}  // namespace orvane::platform::desktop

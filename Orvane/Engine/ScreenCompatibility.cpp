#include "Orvane/Engine/ScreenCompatibility.h"

#include "Orvane/Engine/Describe.h"
#include "Orvane/Engine/ScreenExtensions.h"
#include "Orvane/Engine/TechnicalLog.h"

namespace orvane {

namespace {

constexpr const char* kDisplaysSettingsUrl = "x-apple.systempreferences:com.apple.preference.displays";

std::string fiveHundredNitsText(const std::string& name) {
  // The name is data: it is concatenated, never used as a format.
  return "Your Display '" + name +
         "' is set to a 500 nits profile. To fix this, open your macOS preferences and go to the Displays "
         "page. Then select 1600 nits from the Preset dropdown.";
}

}  // namespace

bool ScreenCompatibility::isBoostableDisplay(const platform::ScreenRef& screen,
                                             const platform::Platform& platform) {
  if (!screen) return false;
  const double potential = screen->edrPotential();
  const std::string name = screen->localizedName();

  if (potential == 16.0) return true;
  if (potential == 10.0 && name == "Pro Display XDR") return true;
  if (potential == 10.0 && name.find("Studio Display XD") != std::string::npos) return true;

  if (potential == 5.0 && isKnownModel(name)) {
    const double current = screen->edrCurrent();
    technicalLogError(
        "display", name,
        "is on a 500 nits profile potential=" + describe(potential) + " current=" + describe(current));
    show500NitsAlert(screen, fiveHundredNitsText(name), platform);
  }
  return false;
}

void ScreenCompatibility::show500NitsAlert(const platform::ScreenRef& screen, const std::string& text,
                                           const platform::Platform& platform) {
  // The alert needs a window of its own on that screen: invisible, as large as the screen.
  platform::WindowInit init;
  if (screen) init.contentRect = {0, 0, screen->frame().width, screen->frame().height};
  init.styleMask = platform::kStyleMaskBorderless;
  init.deferred = false;
  init.screen = screen;
  platform::WindowRef host = platform.windows.createWindow(init);
  if (!host) return;
  platform::WindowProps props = host->props();
  props.backgroundColor = platform::Rgba::clear();
  props.releasedWhenClosed = true;
  host->setProps(props);

  platform::AlertSpec alert;
  alert.style = platform::AlertStyle::Warning;
  alert.informativeText = text;
  alert.buttons = {"Open Settings", "OK"};
  platform::Workspace& workspace = platform.workspace;
  platform.alerts.beginSheet(host, std::move(alert), [&workspace](platform::AlertResponse response) {
    if (response == platform::kAlertFirstButtonReturn) workspace.openUrl(kDisplaysSettingsUrl);
  });
}

}  // namespace orvane

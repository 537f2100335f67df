/*
 * Decides whether a screen may be boosted from its extended-range potential and its name, and
 * warns on that screen when a known model runs a 500-nits profile. isBoostableDisplay runs the
 * check and calls show500NitsAlert, which builds a host window for the screen, shows a warning
 * sheet on it and closes that window once the sheet ends.
 */
#include "Orvane/Engine/ScreenCompatibility.h"

#include "Orvane/Engine/AlertHostWindow.h"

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

  // The comparisons are exact and run in order: potential 16 passes for any name, while potential
  // 10 needs a matching name, so "Studio Display XDR" passes and an unnamed display at 10 does
  // not.
  if (potential == 16.0) return true;
  if (potential == 10.0 && name == "Pro Display XDR") return true;
  if (potential == 10.0 && name.find("Studio Display XD") != std::string::npos) return true;

  // Example: "Built-in Retina Display" at potential 5 logs, shows the alert and still returns
  // false.
  if (potential == 5.0 && isKnownModel(name)) {
    const double current = screen->edrCurrent();
    technicalLogError(
        "display", loggedName(name),
        "is on a 500 nits profile potential=" + describe(potential) + " current=" + describe(current));
    show500NitsAlert(screen, fiveHundredNitsText(name), platform);
  }
  return false;
}

void ScreenCompatibility::show500NitsAlert(const platform::ScreenRef& screen, const std::string& text,
                                           const platform::Platform& platform) {
  platform::WindowRef host = makeAlertHostWindow(screen, platform.windows);
  // Without a host window nothing is shown and the text is dropped.
  if (!host) return;

  platform::AlertSpec alert;
  alert.style = platform::AlertStyle::Warning;
  alert.informativeText = text;
  alert.buttons = {"Open Settings", "OK"};
  platform::Workspace& workspace = platform.workspace;
  platform.alerts.beginSheet(host, std::move(alert), [&workspace, host](platform::AlertResponse response) {
    host->close();
    if (response == platform::kAlertFirstButtonReturn) workspace.openUrl(kDisplaysSettingsUrl);
  });
}

}  // namespace orvane

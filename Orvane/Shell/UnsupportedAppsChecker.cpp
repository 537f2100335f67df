#include "Orvane/Shell/UnsupportedAppsChecker.h"

namespace orvane {

std::string_view appName(UnsupportedApp app) {
  switch (app) {
    case UnsupportedApp::flux: return "Flux";
    case UnsupportedApp::lunar: return "Lunar";
    case UnsupportedApp::betterDisplay: return "BetterDummy";
  }
  return "";
}

UnsupportedAppsChecker::UnsupportedAppsChecker(platform::Workspace& workspace) : workspace_(workspace) {
  checkForUnsupportedApps();
  // The watch reports the list's current state as it begins, then every change.
  checkForUnsupportedApps();
  observers_.push_back(workspace_.observeRunningApplications(
      [this](const platform::RunningApplicationsChange&) { checkForUnsupportedApps(); }));
}

std::vector<std::string> UnsupportedAppsChecker::unsupportedAppNames() const {
  std::vector<std::string> names;
  for (const auto app : unsupportedAppsDetected_.value()) names.emplace_back(appName(app));
  return names;
}

void UnsupportedAppsChecker::checkForUnsupportedApps() {
  const auto running = workspace_.runningApplications();
  unsupportedAppsDetected_.set({});
  for (const auto& application : running) {
    if (!application.localizedName) continue;
    for (const auto app : allCases<UnsupportedApp>()) {
      if (*application.localizedName != appName(app)) continue;
      // Every addition is a change of the published list, as subscribers see it.
      auto detected = unsupportedAppsDetected_.value();
      detected.push_back(app);
      unsupportedAppsDetected_.set(std::move(detected));
    }
  }
}

}  // namespace orvane

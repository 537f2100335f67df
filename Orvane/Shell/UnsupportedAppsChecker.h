#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Orvane/Engine/RawTextEnum.h"
#include "Platform/Observation.h"
#include "Platform/Published.h"
#include "Platform/Workspace.h"

namespace orvane {

// Display applications of other makers that conflict with this one, in the order they are
// checked.
enum class UnsupportedApp { flux, lunar, betterDisplay };

template <>
struct RawTextCases<UnsupportedApp> {
  static constexpr std::array<std::pair<UnsupportedApp, std::string_view>, 3> cases = {{
      {UnsupportedApp::flux, "flux"},
      {UnsupportedApp::lunar, "lunar"},
      {UnsupportedApp::betterDisplay, "betterDisplay"},
  }};
};

// The name a running application has when it is this one, matched exactly (case included) and
// shown in the status menu.
std::string_view appName(UnsupportedApp app);

// Watches the running applications and publishes the conflicting ones running now, for the
// status menu to warn about. It only detects; it never acts on the other applications. One
// lives for the whole process, made by the delegate; main loop only.
class UnsupportedAppsChecker {
 public:
  // Checks at once, and again as the watch begins (the list's initial value), then at every
  // change of the running applications.
  explicit UnsupportedAppsChecker(platform::Workspace& workspace);
  UnsupportedAppsChecker(const UnsupportedAppsChecker&) = delete;
  UnsupportedAppsChecker& operator=(const UnsupportedAppsChecker&) = delete;

  // The conflicting applications found by the last check, in the workspace's order, one entry
  // per matching running application (so the same case can appear twice).
  const platform::Published<std::vector<UnsupportedApp>>& unsupportedAppsDetected() const {
    return unsupportedAppsDetected_;
  }

  // The application names of the detected list, in its order (what the status menu shows).
  std::vector<std::string> unsupportedAppNames() const;

  void checkForUnsupportedApps();

 private:
  platform::Workspace& workspace_;
  // The watch of the running applications; it lasts while it is held here.
  std::vector<platform::Observation> observers_;
  platform::Published<std::vector<UnsupportedApp>> unsupportedAppsDetected_;
};

}  // namespace orvane

/*
 * Simulates the workspace: a list of running applications with an optional frontmost index, an
 * invert-colours setting and a record of opened URLs. Each change is traced and reported through
 * an observer list tied to the main loop.
 */
#include "Platform/Sim/SimWorkspace.h"

#include <iterator>

namespace orvane::sim {

SimWorkspace::SimWorkspace(SimMainLoop& loop, SimTrace& trace)
    : trace_(trace), accessibilityObservers_(loop), runningObservers_(loop) {
  // Finder, at index 0, starts as the frontmost application.
  apps_ = {
      {"com.apple.finder", "Finder", platform::ActivationPolicy::Regular, true, false},
      {"com.quillmoss.orvane", "Orvane", platform::ActivationPolicy::Accessory, false, false},
      {"com.apple.WindowManager", "WindowManager", platform::ActivationPolicy::Prohibited, false, false},
  };
  frontmost_ = 0;
}

std::optional<platform::RunningApplication> SimWorkspace::frontmostApplication() const {
  // An index past the end, left after setRunningApplications shortened the list, reads as no
  // frontmost application.
  if (!frontmost_ || *frontmost_ >= apps_.size()) return std::nullopt;
  return apps_[*frontmost_];
}

bool SimWorkspace::openUrl(const std::string& url) {
  trace_.record("workspace.open " + url);
  opened_.push_back(url);
  return openSucceeds_;
}

void SimWorkspace::launchApplication(std::string localizedName, std::optional<std::string> bundleIdentifier) {
  trace_.record("workspace.launch " + localizedName);
  apps_.push_back({std::move(bundleIdentifier), std::move(localizedName), platform::ActivationPolicy::Regular,
                   false, false});
  runningObservers_.notify({});
}

void SimWorkspace::quitApplication(std::string_view localizedName) {
  trace_.record("workspace.quit " + std::string(localizedName));
  // Searching from the back makes the last-launched application of that name quit.
  for (auto it = apps_.rbegin(); it != apps_.rend(); ++it) {
    if (it->localizedName == localizedName) {
      // With three applications and a match at rbegin, std::next(it).base() is begin()+2, so index
      // is 2.
      const auto index = static_cast<std::size_t>(std::distance(apps_.begin(), std::next(it).base()));
      apps_.erase(std::next(it).base());
      // Removing the frontmost leaves none. A frontmost index above the removed one shifts down,
      // for example from 2 to 1 when index 1 goes.
      if (frontmost_ && *frontmost_ == index) {
        frontmost_.reset();
      } else if (frontmost_ && *frontmost_ > index) {
        --*frontmost_;
      }
      runningObservers_.notify({});
      return;
    }
  }
}

void SimWorkspace::setInvertColors(bool invert) {
  invertColors_ = invert;
  accessibilityObservers_.notify({});
}

}  // namespace orvane::sim

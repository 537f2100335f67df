#include "Platform/Sim/SimWorkspace.h"

namespace orvane::sim {

SimWorkspace::SimWorkspace(SimMainLoop& loop, SimTrace& trace) : trace_(trace), accessibilityObservers_(loop) {
  apps_ = {
      {"com.apple.finder", "Finder", platform::ActivationPolicy::Regular, true, false},
      {"com.quillmoss.orvane", "Orvane", platform::ActivationPolicy::Accessory, false, false},
      {"com.apple.WindowManager", "WindowManager", platform::ActivationPolicy::Prohibited, false, false},
  };
  frontmost_ = 0;
}

std::optional<platform::RunningApplication> SimWorkspace::frontmostApplication() const {
  if (!frontmost_ || *frontmost_ >= apps_.size()) return std::nullopt;
  return apps_[*frontmost_];
}

bool SimWorkspace::openUrl(const std::string& url) {
  trace_.record("workspace.open " + url);
  opened_.push_back(url);
  return openSucceeds_;
}

void SimWorkspace::setInvertColors(bool invert) {
  invertColors_ = invert;
  accessibilityObservers_.notify({});
}

}  // namespace orvane::sim

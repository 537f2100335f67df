#pragma once

#include "Platform/Desktop/DesktopRunningApplications.h"
#include "Platform/Workspace.h"

namespace orvane::platform::desktop {

// The workspace of an X11 desktop: running applications from the window list and the process
// list, links opened by the desktop's handlers (web and mail only). Linux has no system-wide
// "invert colours" display option that applications can read: it is off and never changes.
class DesktopWorkspace final : public Workspace {
 public:
  DesktopWorkspace(MainLoop& main, DesktopRunningApplications& applications);

  bool accessibilityDisplayShouldInvertColors() const override { return false; }
  std::vector<RunningApplication> runningApplications() const override;
  Observation observeRunningApplications(std::function<void(const RunningApplicationsChange&)> handler) override;
  std::optional<RunningApplication> frontmostApplication() const override;
  bool openUrl(const std::string& url) override;
  Observation observeAccessibilityDisplayOptions(
      std::function<void(const AccessibilityDisplayOptionsChange&)> handler) override;

 private:
  DesktopRunningApplications& applications_;
  ObserverList<AccessibilityDisplayOptionsChange> accessibilityObservers_;
};

}  // namespace orvane::platform::desktop

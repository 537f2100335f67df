/*
 * Provides the workspace by forwarding running-application queries and observations to
 * DesktopRunningApplications, and link opening to UrlOpener. Accessibility observers are only kept
 * in a list that nothing in this class notifies.
 */
#include "Platform/Desktop/DesktopWorkspace.h"

#include "Platform/Desktop/Linux/UrlOpener.h"

namespace orvane::platform::desktop {

DesktopWorkspace::DesktopWorkspace(MainLoop& main, DesktopRunningApplications& applications)
    : applications_(applications), accessibilityObservers_(main) {}

std::vector<RunningApplication> DesktopWorkspace::runningApplications() const {
  return applications_.runningApplications();
}

Observation DesktopWorkspace::observeRunningApplications(
    std::function<void(const RunningApplicationsChange&)> handler) {
  // The observation comes from the applications object, so its lifetime rules apply.
  return applications_.observeRunningApplications(std::move(handler));
}

std::optional<RunningApplication> DesktopWorkspace::frontmostApplication() const {
  return applications_.frontmostApplication();
}

bool DesktopWorkspace::openUrl(const std::string& url) { return UrlOpener::open(url); }

Observation DesktopWorkspace::observeAccessibilityDisplayOptions(
    std::function<void(const AccessibilityDisplayOptionsChange&)> handler) {
  // The handler is stored and returns an Observation, but it never fires here.
  return accessibilityObservers_.add(std::move(handler));
}

}  // namespace orvane::platform::desktop

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Observation.h"
#include "Platform/Sim/SimMainLoop.h"
#include "Platform/Sim/SimTrace.h"
#include "Platform/Workspace.h"

namespace orvane::sim {

class SimWorkspace final : public platform::Workspace {
 public:
  SimWorkspace(SimMainLoop& loop, SimTrace& trace);

  bool accessibilityDisplayShouldInvertColors() const override { return invertColors_; }
  std::vector<platform::RunningApplication> runningApplications() const override { return apps_; }
  platform::Observation observeRunningApplications(
      std::function<void(const platform::RunningApplicationsChange&)> handler) override {
    return runningObservers_.add(std::move(handler));
  }
  std::optional<platform::RunningApplication> frontmostApplication() const override;
  bool openUrl(const std::string& url) override;
  platform::Observation observeAccessibilityDisplayOptions(
      std::function<void(const platform::AccessibilityDisplayOptionsChange&)> handler) override {
    return accessibilityObservers_.add(std::move(handler));
  }

  // Changes the setting and reports a display-options change (also when the value stays the
  // same, as the system does for any display-options change). Observers hear it at the next
  // runReady/advance and read the setting as it is then.
  void setInvertColors(bool invert);
  std::size_t accessibilityObserverCount() const { return accessibilityObservers_.size(); }

  // Replaces the list without telling observers (the state before a test starts watching).
  void setRunningApplications(std::vector<platform::RunningApplication> apps) { apps_ = std::move(apps); }
  // A regular application with this name starts, at the end of the list; observers hear of it.
  void launchApplication(std::string localizedName, std::optional<std::string> bundleIdentifier = std::nullopt);
  // The last-launched application with this name quits, if one runs; observers hear of it.
  void quitApplication(std::string_view localizedName);
  // The index in the running applications of the frontmost one; nullopt: none.
  void setFrontmostIndex(std::optional<std::size_t> index) { frontmost_ = index; }

  // URLs opened so far; what openUrl answers.
  const std::vector<std::string>& openedUrls() const { return opened_; }
  void setOpenUrlSucceeds(bool succeeds) { openSucceeds_ = succeeds; }

 private:
  SimTrace& trace_;
  platform::ObserverList<platform::AccessibilityDisplayOptionsChange> accessibilityObservers_;
  platform::ObserverList<platform::RunningApplicationsChange> runningObservers_;
  bool invertColors_ = false;
  std::vector<platform::RunningApplication> apps_;
  std::optional<std::size_t> frontmost_;
  std::vector<std::string> opened_;
  bool openSucceeds_ = true;
};

}  // namespace orvane::sim

/*
 * Lists running applications by merging the window manager's applications, read through
 * X11ClientList, with the process list. Every process with a window is reported once, by its
 * window entry. Change announcements come from the client list when there is an X display, and
 * from the process list's own watcher otherwise. Either watch is started by the first observer,
 * and at most once.
 */
#include "Platform/Desktop/DesktopRunningApplications.h"

#include <set>

#include "Platform/Desktop/X11/X11ClientList.h"
#include "Platform/Host/ProcRunningApplications.h"

namespace orvane::platform::desktop {

DesktopRunningApplications::DesktopRunningApplications(MainLoop& main, X11ClientList* windows,
                                                       host::ProcRunningApplications& processes)
    : windows_(windows), processes_(processes), observers_(main) {}

DesktopRunningApplications::~DesktopRunningApplications() = default;

// Windowed applications come first, in the client list's order, then every process without a
// window. If process 42 owns a window with no class, that window entry takes process 42's name,
// and process 42 is not listed again.
std::vector<RunningApplication> DesktopRunningApplications::runningApplications() const {
  auto processes = processes_.runningProcesses();
  std::vector<RunningApplication> apps;
  std::set<long> windowed;
  for (const auto& w : windows_ ? windows_->applications() : std::vector<X11Application>{}) {
    RunningApplication app;
    app.localizedName = w.className.empty() ? std::nullopt : std::optional(w.className);
    if (w.processId) {
      windowed.insert(*w.processId);
      // A client without a class goes by its process's name.
      if (!app.localizedName) {
        // When several process entries share the id, the last match in the list names the window.
        for (const auto& [pid, process] : processes)
          if (pid == *w.processId) app.localizedName = process.localizedName;
      }
    }
    // Every windowed application is reported with the regular policy; its active and hidden flags
    // come from the client list.
    app.activationPolicy = ActivationPolicy::Regular;
    app.isActive = w.isActive;
    app.isHidden = w.isHidden;
    apps.push_back(std::move(app));
  }
  for (auto& [pid, process] : processes)
    if (!windowed.contains(pid)) apps.push_back(std::move(process));
  return apps;
}

std::optional<RunningApplication> DesktopRunningApplications::frontmostApplication() const {
  // The first entry marked active, in list order; nullopt when none is.
  for (auto& app : runningApplications())
    if (app.isActive) return app;
  return std::nullopt;
}

Observation DesktopRunningApplications::observeRunningApplications(
    std::function<void(const RunningApplicationsChange&)> handler) {
  startWatching();
  return observers_.add(std::move(handler));
}

// With an X display only the client list is watched, and only launches or quits trigger a notice,
// not a change of the active window. Without one the process list's own watcher is used. The
// active() checks keep repeated observers from adding a second watch.
void DesktopRunningApplications::startWatching() {
  // The sources watch only once someone listens.
  if (windows_) {
    if (!windowsWatch_.active()) {
      windowsWatch_ = windows_->observeChanges([this](const X11ClientListChange& change) {
        if (change.applicationsCameOrWent) observers_.notify({});
      });
    }
    return;
  }
  if (!processesWatch_.active())
    processesWatch_ = processes_.observeRunningApplications([this](const RunningApplicationsChange&) {
      observers_.notify({});
    });
}

}  // namespace orvane::platform::desktop

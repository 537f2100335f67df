/*
 * Builds the running-application list from two sources: windowed clients from X11ClientList first,
 * then processes from the injected ProcessSource, dropping processes already represented by a
 * window. The process name read from <procRoot>/<pid>/comm for each window links the two.
 * Observing starts the underlying watches lazily on the first subscription, and each source's
 * change becomes one argument-free notification to every handler.
 */
#include "Platform/Desktop/Services/DesktopRunningApplications.h"

#include <algorithm>
#include <string>

#include "Platform/Desktop/Services/X11ClientList.h"
#include "Platform/TextFiles.h"

namespace orvane::platform::desktop {

DesktopRunningApplications::DesktopRunningApplications(MainLoop& main, X11ClientList* windows,
                                                       ProcessSource processes, std::filesystem::path procRoot)
    : windows_(windows), processes_(std::move(processes)), proc_(std::move(procRoot)), observers_(main) {}

DesktopRunningApplications::~DesktopRunningApplications() = default;

std::vector<RunningApplication> DesktopRunningApplications::runningApplications() const {
  std::vector<RunningApplication> apps;
  std::vector<std::string> windowedNames;  // the process names the windowed entries stand for
  if (windows_) {
    for (const auto& w : windows_->applications()) {
      std::optional<std::string> processName;
      if (w.processId) {
        // A window without a process id, or whose comm file cannot be read, gets no process name,
        // so no process entry is matched against it.
        if (auto comm = readSmallFile(proc_ / std::to_string(*w.processId) / "comm"))
          processName = trimmedAscii(*comm);
      }
      if (processName) windowedNames.push_back(*processName);
      RunningApplication app;
      // The window class names the entry; when it is empty the process name is used, which may
      // itself be absent.
      app.localizedName = !w.className.empty() ? std::optional(w.className) : processName;
      app.activationPolicy = ActivationPolicy::Regular;
      app.isActive = w.isActive;
      app.isHidden = w.isHidden;
      apps.push_back(std::move(app));
    }
  }
  if (processes_.list) {
    for (auto& process : processes_.list()) {
      // The process list names a process as the kernel does; one entry per windowed process
      // of that name is already listed.
      if (process.localizedName) {
        // Matching is by name and uses up one windowed name per match: two windows of processes
        // named "term" hide at most two "term" processes, and a third one is still listed.
        const auto same = std::find(windowedNames.begin(), windowedNames.end(), *process.localizedName);
        if (same != windowedNames.end()) {
          windowedNames.erase(same);
          continue;
        }
      }
      apps.push_back(std::move(process));
    }
  }
  return apps;
}

std::optional<RunningApplication> DesktopRunningApplications::frontmostApplication() const {
  // The first active entry wins; the whole list is rebuilt on each call.
  for (auto& app : runningApplications())
    if (app.isActive) return app;
  return std::nullopt;
}

Observation DesktopRunningApplications::observeRunningApplications(std::function<void()> handler) {
  startWatching();
  return observers_.add([handler = std::move(handler)](const Changed&) { handler(); });
}

void DesktopRunningApplications::startWatching() {
  // The sources watch (and the process list polls) only once someone listens.
  if (windows_ && !windowsWatch_.active())
    windowsWatch_ = windows_->observeChanges([this](const X11ClientListChange&) { observers_.notify({}); });
  if (processes_.observe && !processesWatch_.active())
    processesWatch_ = processes_.observe([this] { observers_.notify({}); });
}

}  // namespace orvane::platform::desktop

#pragma once

#include <optional>
#include <vector>

#include "Platform/MainLoop.h"
#include "Platform/Observation.h"
#include "Platform/Workspace.h"

namespace orvane::platform::host {
class ProcRunningApplications;
}

namespace orvane::platform::desktop {

class X11ClientList;

// The running applications of an X11 desktop: first the applications with windows, in the
// window manager's order, named by their window class; then the user's other processes from
// the process list. A process with windows is listed once, by its windows.
//
// Launches and quits are announced from the window manager's client list (property changes
// of the root window): an application that opens its first window or closes its last one.
// The process list is read afresh whenever the list is asked for, but it is not watched: the
// kernel announces no process starts to an ordinary user, and rescanning /proc every few
// seconds would be the program's main cost while idle. So a process without windows that
// starts or ends shows in the next list anyone reads (at the next client-list change, for
// the observers). Without an X display, the process list is polled instead.
class DesktopRunningApplications {
 public:
  // windows may be null (no X display): the process list alone.
  DesktopRunningApplications(MainLoop& main, X11ClientList* windows, host::ProcRunningApplications& processes);
  ~DesktopRunningApplications();
  DesktopRunningApplications(const DesktopRunningApplications&) = delete;
  DesktopRunningApplications& operator=(const DesktopRunningApplications&) = delete;

  std::vector<RunningApplication> runningApplications() const;
  // The application that owns the active window.
  std::optional<RunningApplication> frontmostApplication() const;
  // After an application launched or quit (see above for which ones are announced). A change
  // of the active window alone is not one.
  Observation observeRunningApplications(std::function<void(const RunningApplicationsChange&)> handler);

 private:
  void startWatching();

  X11ClientList* windows_;
  host::ProcRunningApplications& processes_;
  ObserverList<RunningApplicationsChange> observers_;
  Observation windowsWatch_, processesWatch_;
};

}  // namespace orvane::platform::desktop

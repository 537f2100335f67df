#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "Platform/MainLoop.h"
#include "Platform/Observation.h"
#include "Platform/Workspace.h"

namespace orvane::platform::desktop {

class X11ClientList;

// The running applications of an X11 desktop: first the applications with windows, in the
// window manager's order, named by their window class; then the user's other processes as the
// process list gives them. A process with windows is listed once, by its windows.
class DesktopRunningApplications {
 public:
  // The user's processes (the /proc source) and their change observation.
  struct ProcessSource {
    std::function<std::vector<RunningApplication>()> list;
    std::function<Observation(std::function<void()>)> observe;
  };

  // windows may be null (no X display): the process list alone.
  DesktopRunningApplications(MainLoop& main, X11ClientList* windows, ProcessSource processes,
                             std::filesystem::path procRoot = "/proc");
  ~DesktopRunningApplications();
  DesktopRunningApplications(const DesktopRunningApplications&) = delete;
  DesktopRunningApplications& operator=(const DesktopRunningApplications&) = delete;

  std::vector<RunningApplication> runningApplications() const;
  // The application that owns the active window.
  std::optional<RunningApplication> frontmostApplication() const;
  // After an application launched or quit.
  Observation observeRunningApplications(std::function<void()> handler);

 private:
  struct Changed {};
  void startWatching();

  X11ClientList* windows_;
  ProcessSource processes_;
  std::filesystem::path proc_;
  ObserverList<Changed> observers_;
  Observation windowsWatch_, processesWatch_;
};

}  // namespace orvane::platform::desktop

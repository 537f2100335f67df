#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Desktop/X11/XEventPump.h"
#include "Platform/MainLoop.h"
#include "Platform/Observation.h"

namespace orvane::platform::desktop {

// One application with windows, as the window manager lists them.
struct X11Application {
  std::optional<long> processId;  // _NET_WM_PID, when the client sets it
  std::string className;          // WM_CLASS class: the application's name ("Firefox")
  std::string instanceName;       // WM_CLASS instance ("Navigator")
  bool isActive = false;          // owns the active window
  bool isHidden = false;          // every window of it is minimised
  friend bool operator==(const X11Application&, const X11Application&) = default;
};

struct X11ClientListChange {
  // An application got its first window or closed its last one (not only a change of which one
  // is active or minimised).
  bool applicationsCameOrWent = false;
};

// The applications that have top-level windows, from the window manager's client list on the
// root window: one entry per process (or per class for clients that give no process id), in the
// order of their first window. Changes arrive as property changes of the root window; nothing
// is polled. Without a window manager that keeps the list, the list is empty.
class X11ClientList {
 public:
  X11ClientList(std::shared_ptr<XEventPump> connection, MainLoop& main);
  ~X11ClientList();
  X11ClientList(const X11ClientList&) = delete;
  X11ClientList& operator=(const X11ClientList&) = delete;

  std::vector<X11Application> applications() const;
  // After an application got its first window or closed its last one, or the active one changed.
  Observation observeChanges(std::function<void(const X11ClientListChange&)> handler);

 private:
  void handleEvent(XEvent& event);

  std::shared_ptr<XEventPump> connection_;
  ObserverList<X11ClientListChange> observers_;
  std::uint64_t listener_ = 0;
  unsigned long clientListAtom_ = 0, activeWindowAtom_ = 0;
  std::vector<X11Application> last_;
};

}  // namespace orvane::platform::desktop

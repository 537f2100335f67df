#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Desktop/X11/XEventPump.h"
#include "Platform/Lifetime.h"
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
// is polled, and the changes already queued when the first is handled are read as one. Without a
// window manager that keeps the list, the list is empty.
//
// A read costs two round trips to the X server however long the list is (the list, then every
// window's properties at once), and reads the first kMaxWindows windows of the list only: any
// X client may write the list, and an id of no window costs the server as much as a window.
class X11ClientList {
 public:
  // Far beyond the few hundred windows of a crowded desktop.
  static constexpr std::size_t kMaxWindows = 4096;

  X11ClientList(std::shared_ptr<XEventPump> connection, MainLoop& main);
  ~X11ClientList();
  X11ClientList(const X11ClientList&) = delete;
  X11ClientList& operator=(const X11ClientList&) = delete;

  // Read now.
  std::vector<X11Application> applications() const;
  // After an application got its first window or closed its last one, or the active one changed.
  Observation observeChanges(std::function<void(const X11ClientListChange&)> handler);

 private:
  void handleEvent(XEvent& event);
  // A read after the changes seen since the last one.
  void readChanges();

  std::shared_ptr<XEventPump> connection_;
  MainLoop& main_;
  ObserverList<X11ClientListChange> observers_;
  std::uint64_t listener_ = 0;
  unsigned long clientListAtom_ = 0, activeWindowAtom_ = 0, pidAtom_ = 0, stateAtom_ = 0, hiddenAtom_ = 0;
  std::vector<X11Application> last_;
  bool readPending_ = false;
  mutable bool saidCapped_ = false;
  Lifetime lifetime_;
};

}  // namespace orvane::platform::desktop

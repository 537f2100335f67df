#pragma once

#include <QPointer>
#include <QWindow>

#include <vector>

namespace orvane::platform::desktop {

class XDisplayHandle;

// Whether the application's ordinary windows are listed in the desktop's task bar and pager:
// the desktop's form of a Dock icon. Unlisted windows carry _NET_WM_STATE_SKIP_TASKBAR and
// _NET_WM_STATE_SKIP_PAGER. A window not mapped gets them in its property before it is
// shown (Qt adds its own states to what is there when it maps the window); a mapped one is
// the window manager's, which is asked through a _NET_WM_STATE message to the root window.
// Override-redirect windows are never handed here: no task bar lists them. Main thread only.
class TaskbarPresence {
 public:
  explicit TaskbarPresence(XDisplayHandle& x) : x_(x) {}
  TaskbarPresence(const TaskbarPresence&) = delete;
  TaskbarPresence& operator=(const TaskbarPresence&) = delete;

  bool listed() const { return listed_; }
  // Applies at once to every window prepared here that still exists, and to later ones.
  void setListed(bool listed);
  // Called right before the top-level is shown: makes its native window, gives an unmapped one
  // the states as they stand, and follows the window for later changes while it lives.
  void prepare(QWindow& window);

 private:
  void apply(QWindow& window);

  XDisplayHandle& x_;
  bool listed_ = true;
  std::vector<QPointer<QWindow>> windows_;
};

}  // namespace orvane::platform::desktop

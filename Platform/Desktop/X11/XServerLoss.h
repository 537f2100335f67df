#pragma once

#include <functional>

struct _XDisplay;

namespace orvane::platform::desktop {

// The X server going first (the session killed it, it crashed) ends the process in Qt 6.4's xcb
// plugin, which calls exit(1) itself after "The X11 connection broke", or in Xlib, whose
// default I/O-error handling exits too: no destructor runs, so nothing of the ordinary end
// happens. While an XServerLoss lives, both end here instead: its steps (those of the ordinary
// end that need no X server) run once, on whichever thread found the loss, and the process
// exits with kExitStatus. One at a time per process.
class XServerLoss {
 public:
  static constexpr int kExitStatus = 1;

  // Installs a Qt message handler (the one before it still sees every message) and Xlib's
  // process-wide I/O-error handler.
  explicit XServerLoss(std::function<void()> steps);
  ~XServerLoss();
  XServerLoss(const XServerLoss&) = delete;
  XServerLoss& operator=(const XServerLoss&) = delete;

  // For Orvane's own Xlib connections (XDisplayHandle does it): their I/O errors end here too, and
  // as Xlib's default does (exit) while no XServerLoss lives.
  static void watch(_XDisplay* display);

  // Runs the steps and ends the process; what the handlers call.
  [[noreturn]] static void lost(const char* how);
};

}  // namespace orvane::platform::desktop

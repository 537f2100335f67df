#pragma once

typedef struct _XDisplay Display;

namespace orvane::platform::desktop {

// Catches the protocol errors of one X connection while it lives, instead of Xlib's default
// handler, which prints and exits. Errors of other connections go to the handler that was in
// place before. Main thread only; traps nest.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Waits until the server has handled every request sent so far and answers the first error
  // code it reported since the trap was set or last asked (0 for none), then starts afresh.
  int sync();

 private:
  using AnyFunction = void (*)();
  static int handle(Display* display, void* event);

  Display* display_;
  XErrorTrap* outer_;
  int firstError_ = 0;
  AnyFunction previousHandler_ = nullptr;
};

}  // namespace orvane::platform::desktop

#include "Platform/Desktop/Services/XErrorTrap.h"

#include <X11/Xlib.h>

namespace orvane::platform::desktop {

namespace {

XErrorTrap* innermost = nullptr;
using Handler = int (*)(Display*, XErrorEvent*);

}  // namespace

int XErrorTrap::handle(Display* display, void* event) {
  auto* error = static_cast<XErrorEvent*>(event);
  XErrorTrap* outermost = nullptr;
  for (XErrorTrap* trap = innermost; trap; trap = trap->outer_) {
    if (trap->display_ == display) {
      if (trap->firstError_ == 0) trap->firstError_ = error->error_code;
      return 0;
    }
    outermost = trap;
  }
  // Not ours: the outermost trap holds the handler that was there before any trap.
  auto previous = outermost ? reinterpret_cast<Handler>(outermost->previousHandler_) : nullptr;
  return previous ? previous(display, error) : 0;
}

XErrorTrap::XErrorTrap(Display* display) : display_(display), outer_(innermost) {
  // Errors of requests sent before the trap belong to whoever sent them.
  XSync(display_, False);
  previousHandler_ = reinterpret_cast<AnyFunction>(XSetErrorHandler(
      [](Display* d, XErrorEvent* e) { return XErrorTrap::handle(d, e); }));
  innermost = this;
}

XErrorTrap::~XErrorTrap() {
  XSync(display_, False);
  innermost = outer_;
  XSetErrorHandler(reinterpret_cast<Handler>(previousHandler_));
}

int XErrorTrap::sync() {
  XSync(display_, False);
  const int error = firstError_;
  firstError_ = 0;
  return error;
}

}  // namespace orvane::platform::desktop

#include "Platform/Desktop/X11/InputFocus.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "Platform/Desktop/X11/XDisplayHandle.h"

namespace orvane::platform::desktop {

namespace {

// The window a _NET_SUPPORTING_WM_CHECK property names; None without one (or when `window` is
// gone: the error is counted on the connection).
Window checkWindowOn(Display* display, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window named = None;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1,
                         False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    if (type == XA_WINDOW && format == 32 && count == 1) named = *reinterpret_cast<const Window*>(data);
    XFree(data);
  }
  return named;
}

}  // namespace

bool windowManagerRunning(XDisplayHandle& x) {
  if (!x.isOpen()) return false;
  const Window check = checkWindowOn(x.display(), x.rootWindow());
  // A window manager that ended leaves the root's property naming a window that is gone.
  return check != None && checkWindowOn(x.display(), check) == check;
}

unsigned long inputFocus(XDisplayHandle& x) {
  if (!x.isOpen()) return None;
  Window focus = None;
  int revertTo = 0;
  XGetInputFocus(x.display(), &focus, &revertTo);
  return focus;
}

bool focusIsWithin(XDisplayHandle& x, unsigned long focus, unsigned long window) {
  if (!x.isOpen() || window == None) return false;
  const Window root = x.rootWindow();
  while (focus != None && focus != PointerRoot && focus != root) {
    if (focus == window) return true;
    Window rootReturn = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x.display(), focus, &rootReturn, &parent, &children, &count) == 0) return false;
    if (children != nullptr) XFree(children);
    focus = parent;
  }
  return false;
}

void giveInputFocus(XDisplayHandle& x, unsigned long window) {
  if (!x.isOpen()) return;
  // Errors of earlier requests (a window manager's check window that is gone) are not this one's.
  x.sync();
  XWindowAttributes attributes{};
  const bool shown = window != None && window != PointerRoot &&
                     XGetWindowAttributes(x.display(), window, &attributes) != 0 &&
                     attributes.map_state == IsViewable;
  XSetInputFocus(x.display(), shown ? window : PointerRoot, RevertToPointerRoot, CurrentTime);
  // Unmapped meanwhile: the pointer's window then.
  if (!x.sync() && shown) {
    XSetInputFocus(x.display(), PointerRoot, RevertToPointerRoot, CurrentTime);
    x.sync();
  }
}

}  // namespace orvane::platform::desktop

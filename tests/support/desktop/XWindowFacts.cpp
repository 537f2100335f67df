/*
 * Reads what the X server holds about one window into an XWindowFacts: size, place on the root
 * window, input shape, WM_HINTS input and _NET_WM_STATE atoms by name. Apart from that, sends the
 * close request a window manager sends, over a connection opened and closed for that alone.
 */
#include "XWindowFacts.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace orvane::testing {

std::optional<XWindowFacts> readXWindowFacts(Display* display, unsigned long window) {
  XWindowAttributes attributes{};
  // A window that cannot be asked about gives no facts at all rather than partial ones.
  if (!XGetWindowAttributes(display, window, &attributes)) return std::nullopt;
  XWindowFacts facts;
  facts.overrideRedirect = attributes.override_redirect;
  facts.width = attributes.width;
  facts.height = attributes.height;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &facts.rootX, &facts.rootY, &child);
  int ordering = 0;
  // Only the count of input rectangles is kept; the rectangles themselves are freed at once.
  XRectangle* input = XShapeGetRectangles(display, window, ShapeInput, &facts.inputRectangles, &ordering);
  if (input != nullptr) XFree(input);
  if (XWMHints* hints = XGetWMHints(display, window)) {
    // Left unset when the hints lack InputHint, so the test can tell "not given" from false.
    if (hints->flags & InputHint) facts.inputHint = hints->input != 0;
    XFree(hints);
  }
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), 0, 1024, False, XA_ATOM,
                         &type, &format, &count, &after, &data) == Success && data != nullptr) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; type == XA_ATOM && i < count; ++i) {
      if (char* name = XGetAtomName(display, atoms[i])) {
        facts.netWmState.emplace_back(name);
        XFree(name);
      }
    }
    XFree(data);
  }
  return facts;
}

bool sendWindowManagerClose(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With NoEventMask the message goes to the client that created the window; nonzero only means
  // Xlib sent it.
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  // The sync makes sure the request has reached the server before the connection is closed.
  XSync(display, False);
  XCloseDisplay(display);
  return sent != 0;
}

}  // namespace orvane::testing

/*
 * Gathers a window's facts through separate Xlib queries: attributes, root position, input shape,
 * WM_HINTS and _NET_WM_STATE. Only a failed attribute query returns nullopt. Any other query that
 * yields nothing leaves its field at the struct default.
 */
#include "XWindowFacts.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace orvane::testing {

std::optional<XWindowFacts> readXWindowFacts(Display* display, unsigned long window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return std::nullopt;
  XWindowFacts facts;
  facts.overrideRedirect = attributes.override_redirect;
  facts.width = attributes.width;
  facts.height = attributes.height;
  Window child = 0;
  // Maps the window's origin (0,0) into root coordinates. The child window it reports is not used.
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &facts.rootX, &facts.rootY, &child);
  int ordering = 0;
  // The rectangle count is written into inputRectangles, and the returned array is only freed.
  XRectangle* input = XShapeGetRectangles(display, window, ShapeInput, &facts.inputRectangles, &ordering);
  if (input != nullptr) XFree(input);
  if (XWMHints* hints = XGetWMHints(display, window)) {
    // inputHint is set only when the InputHint flag is present; otherwise it stays empty.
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
    // Checking type in the loop condition means a property of any other type yields no names.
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

}  // namespace orvane::testing

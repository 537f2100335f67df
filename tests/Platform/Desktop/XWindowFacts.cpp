#include "XWindowFacts.h"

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
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &facts.rootX, &facts.rootY, &child);
  int ordering = 0;
  XRectangle* input = XShapeGetRectangles(display, window, ShapeInput, &facts.inputRectangles, &ordering);
  if (input != nullptr) XFree(input);
  if (XWMHints* hints = XGetWMHints(display, window)) {
    if (hints->flags & InputHint) facts.inputHint = hints->input != 0;
    XFree(hints);
  }
  return facts;
}

}  // namespace orvane::testing

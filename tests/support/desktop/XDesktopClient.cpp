/*
 * Gives the tests a second X client of their own that opens and stacks windows, fakes the mouse
 * and keyboard through XTest, and reads what the window manager publishes on the root window.
 * Queries that may touch a window which has just gone away run under a TrapErrors, so a BadWindow
 * becomes an empty or false answer rather than a failure. Requests that change the server are
 * followed by XSync, so the change is done before the test looks again. The probe calls work as a
 * set: openProbe first, then moveProbe, then probeMoved is polled until true.
 */
#include "XDesktopClient.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace orvane::testing {

namespace {

// Returning 0 drops the error: the request that caused it simply yields its failed status.
int ignoreErrors(Display*, XErrorEvent*) {
  return 0;
}

// Errors on this connection are taken as answers while it lives (a window went away meanwhile),
// whatever handler the program's own connections have.
class TrapErrors {
 public:
  explicit TrapErrors(Display* display) : display_(display), previous_(XSetErrorHandler(ignoreErrors)) {}
  // The sync must come before the old handler goes back, so errors from requests sent while the
  // trap lived still reach ignoreErrors.
  ~TrapErrors() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }
  TrapErrors(const TrapErrors&) = delete;
  TrapErrors& operator=(const TrapErrors&) = delete;

 private:
  Display* display_;
  XErrorHandler previous_;
};

// Reads a root window property of window ids, at most 4096 of them; a missing property or one of
// another type gives an empty list.
std::vector<unsigned long> windowsIn(Display* display, const char* property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> windows;
  if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, property, False), 0, 4096,
                         False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    // With format 32 Xlib hands the items back as longs, so they are read as unsigned long
    // whatever the server's own width is.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    if (type == XA_WINDOW && format == 32) windows.assign(items, items + count);
    XFree(data);
  }
  return windows;
}

// Children of a window, bottom to top; empty when it went away.
std::vector<Window> childrenOf(Display* display, Window window, Window* parent = nullptr) {
  Window root = None, up = None;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> out;
  // XQueryTree returns 0 when the window is gone; then `parent` is left untouched and the list is
  // empty.
  if (XQueryTree(display, window, &root, &up, &children, &count) != 0) {
    out.assign(children, children + count);
    if (parent != nullptr) *parent = up;
  }
  if (children != nullptr) XFree(children);
  return out;
}

}  // namespace

XDesktopClient::XDesktopClient(const char* displayName) : display_(XOpenDisplay(displayName)) {}

XDesktopClient::~XDesktopClient() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

unsigned long XDesktopClient::openWindow(const char* name, int x, int y, int width, int height,
                                         bool overrideRedirect) {
  // ButtonPressMask is what lets pressesIn count the clicks this window receives.
  return mapTopLevel(name, x, y, width, height, 0x507090, true, ButtonPressMask, overrideRedirect);
}

unsigned long XDesktopClient::mapTopLevel(const char* name, int x, int y, int width, int height,
                                          unsigned long background, bool takesFocus, long events,
                                          bool overrideRedirect) {
  const Window window =
      XCreateSimpleWindow(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, 0, background);
  if (overrideRedirect) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    XChangeWindowAttributes(display_, window, CWOverrideRedirect, &attributes);
  }
  XStoreName(display_, window, name);
  XSizeHints hints{};
  // USPosition and USSize mark the geometry as the user's own, which window managers honour rather
  // than placing the window themselves.
  hints.flags = USPosition | USSize;
  hints.x = x;
  hints.y = y;
  hints.width = width;
  hints.height = height;
  XSetWMNormalHints(display_, window, &hints);
  XWMHints wmHints{};
  wmHints.flags = InputHint;
  wmHints.input = takesFocus ? True : False;
  XSetWMHints(display_, window, &wmHints);
  XSelectInput(display_, window, events);
  XMapWindow(display_, window);
  // The window is mapped on the server before its id is handed back.
  XSync(display_, False);
  return window;
}

void XDesktopClient::raise(unsigned long window) {
  XRaiseWindow(display_, window);
  XSync(display_, False);
}

void XDesktopClient::destroyWindow(unsigned long window) {
  XDestroyWindow(display_, window);
  XSync(display_, False);
}

bool XDesktopClient::isViewable(unsigned long window) {
  TrapErrors trap(display_);
  XWindowAttributes attributes{};
  // IsViewable needs every ancestor mapped as well, and a window that has gone gives false.
  return XGetWindowAttributes(display_, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

bool XDesktopClient::covers(unsigned long window, int x, int y) {
  TrapErrors trap(display_);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display_, window, &attributes) == 0) return false;
  int left = 0, top = 0;
  Window child = None;
  // The origin is turned into root coordinates; for a window at left 100 and width 50, x from 100
  // to 149 is covered and 150 is not.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &left, &top, &child);
  return x >= left && x < left + attributes.width && y >= top && y < top + attributes.height;
}

unsigned long XDesktopClient::inputFocus() {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  return focus;
}

void XDesktopClient::setInputFocus(unsigned long window) {
  XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
  XSync(display_, False);
}

bool XDesktopClient::isInside(unsigned long window, unsigned long top) {
  TrapErrors trap(display_);
  const Window root = DefaultRootWindow(display_);
  // Walks up the parents; None and kPointerRoot are focus values rather than windows, and a window
  // that has gone leaves `parent` None, which ends the walk with false.
  while (window != None && window != kPointerRoot && window != root) {
    if (window == top) return true;
    Window parent = None;
    childrenOf(display_, window, &parent);
    window = parent;
  }
  return false;
}

bool XDesktopClient::pointerFree() {
  const Window root = DefaultRootWindow(display_);
  // A grab with no events asked for fails only while another client holds the pointer grabbed, and
  // it is let go at once.
  if (XGrabPointer(display_, root, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) !=
      GrabSuccess)
    return false;
  XUngrabPointer(display_, CurrentTime);
  XSync(display_, False);
  return true;
}

void XDesktopClient::click(int x, int y, unsigned int button) {
  // The pointer moves first so that the press and release land on whatever is under the point.
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, 0);
  XTestFakeButtonEvent(display_, button, True, 0);
  XTestFakeButtonEvent(display_, button, False, 0);
  XSync(display_, False);
}

namespace {

// The first viewable window of the class below `window` that is no child of the root window.
std::optional<XDesktopClient::Place> findEmbedded(Display* display, Window window, const char* className,
                                                  int depth) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // Depth 0 is the root window, so its children, the top-level windows, are never matched
  // themselves, only searched below.
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return std::nullopt;
  std::optional<XDesktopClient::Place> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XClassHint hint{};
    if (depth > 0 && XGetClassHint(display, children[i], &hint)) {
      const bool match = hint.res_class != nullptr && std::string_view(hint.res_class) == className;
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
      XWindowAttributes attributes{};
      if (match && XGetWindowAttributes(display, children[i], &attributes) &&
          attributes.map_state == IsViewable) {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display, children[i], root, 0, 0, &x, &y, &child);
        found = XDesktopClient::Place{children[i], x, y, attributes.width, attributes.height};
        break;
      }
    }
    // Not reached after a match; a child that is not the class, or not viewable, is searched below
    // in turn.
    found = findEmbedded(display, children[i], className, depth + 1);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

std::optional<XDesktopClient::Place> XDesktopClient::embeddedWindow(const char* className) {
  // Windows come and go while a panel starts: errors about them are no failure here.
  TrapErrors trap(display_);
  return findEmbedded(display_, DefaultRootWindow(display_), className, 0);
}

int XDesktopClient::pressesIn(unsigned long window) {
  // The sync brings presses the server has already delivered into the queue; each one counted is
  // taken off it, so the next call starts afresh.
  XSync(display_, False);
  int presses = 0;
  XEvent event;
  while (XCheckTypedWindowEvent(display_, window, ButtonPress, &event)) ++presses;
  return presses;
}

void XDesktopClient::type(const std::vector<unsigned long>& keysyms) {
  for (const KeySym key : keysyms) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, 0);
  // Releasing in reverse keeps modifiers held: chord(XK_t) presses Control, Alt, Super, t and lets
  // go of t, Super, Alt, Control.
  for (auto key = keysyms.rbegin(); key != keysyms.rend(); ++key)
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *key), False, 0);
  XSync(display_, False);
}

void XDesktopClient::chord(unsigned long keysym) {
  type({XK_Control_L, XK_Alt_L, XK_Super_L, keysym});
}

void XDesktopClient::key(unsigned long keysym) {
  type({keysym});
}

unsigned long XDesktopClient::activeWindow() {
  const auto active = windowsIn(display_, "_NET_ACTIVE_WINDOW");
  // The property holds one window; an unset one reads as an empty list and gives 0.
  return active.empty() ? 0 : active.front();
}

std::vector<unsigned long> XDesktopClient::clientList() {
  return windowsIn(display_, "_NET_CLIENT_LIST");
}

void XDesktopClient::requestActivation(unsigned long window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // from a pager or task bar: the user's choice
  event.xclient.data.l[1] = CurrentTime;
  // EWMH requests go to the root window with these masks, which the window manager selects for.
  XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XSync(display_, False);
}

unsigned long XDesktopClient::topLevelOf(unsigned long window) {
  const Window root = DefaultRootWindow(display_);
  for (;;) {
    Window parent = None;
    childrenOf(display_, window, &parent);
    // A window that has gone, or the root window itself, has no parent and gives None.
    if (parent == None) return None;
    if (parent == root) return window;
    window = parent;
  }
}

void XDesktopClient::openProbe() {
  probeX_ = 200;
  // The probe hears StructureNotify to receive the window manager's ConfigureNotify, and takes no
  // keyboard so it never moves the focus.
  probe_ = mapTopLevel("probe", probeX_, 0, 20, 20, 0x305030, false, StructureNotifyMask, false);
}

void XDesktopClient::moveProbe() {
  // Far from where it was: the window manager's frame offsets it by a few pixels only.
  probeX_ = probeX_ == 200 ? 400 : 200;
  XMoveWindow(display_, probe_, probeX_, 0);
  XSync(display_, False);
}

bool XDesktopClient::probeMoved() {
  XSync(display_, False);
  bool moved = false;
  XEvent event;
  while (XCheckTypedWindowEvent(display_, probe_, ConfigureNotify, &event)) {
    // The window manager's own notice, in root coordinates; the server's, after the window manager
    // reparented the probe, are relative to its frame.
    if (event.xconfigure.send_event && std::abs(event.xconfigure.x - probeX_) < 50) moved = true;
  }
  return moved;
}

bool XDesktopClient::isAbove(unsigned long upper, unsigned long lower) {
  TrapErrors trap(display_);
  // The root's children come bottom to top, so a later position in the list means higher in the
  // stack.
  const auto stack = childrenOf(display_, DefaultRootWindow(display_));
  const auto up = std::find(stack.begin(), stack.end(), topLevelOf(upper));
  const auto down = std::find(stack.begin(), stack.end(), topLevelOf(lower));
  return up != stack.end() && down != stack.end() && up > down;
}

}  // namespace orvane::testing

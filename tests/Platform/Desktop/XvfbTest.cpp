/*
 * Base fixture for the X11 tests. It starts one Xvfb server per suite, shared through a static
 * pointer. Each test gets two connections to it: the services' XEventPump and a plain Xlib client.
 * The client injects keys through XTest and plays other programs, such as a window manager writing
 * root properties or a system tray owning the manager selection. Helpers sync or flush the client
 * so the server has its requests before the services look.
 */
#include "XvfbTest.h"

#include <stdexcept>
#include <string>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace orvane::test {

orvane::testing::XvfbServer* XvfbTest::server_ = nullptr;

void XvfbTest::SetUpTestSuite() {
  try {
    // A server that cannot start throws here. The pointer then stays null, and every test in the
    // suite skips in SetUp.
    server_ = new orvane::testing::XvfbServer("1280x800x24");
  } catch (const std::exception&) {
    server_ = nullptr;  // the tests skip
  }
}

void XvfbTest::TearDownTestSuite() {
  delete server_;
  server_ = nullptr;
}

void XvfbTest::SetUp() {
  if (!server_) GTEST_SKIP() << "Xvfb is not available";
  connection_ = platform::desktop::XEventPump::open(server_->displayName());
  ASSERT_TRUE(connection_);
  client_ = XOpenDisplay(server_->displayName().c_str());
  ASSERT_TRUE(client_);
  // A short auto-repeat delay, so that a held key really repeats within a test.
  XkbSetAutoRepeatRate(client_, XkbUseCoreKbd, 100, 30);
  XSync(client_, False);
}

void XvfbTest::TearDown() {
  // Only the client display is closed here.
  if (client_) XCloseDisplay(client_);
  client_ = nullptr;
}

void XvfbTest::syncServices() {
  // The round trip makes the server handle everything the services' connection has sent, such as
  // grabs. It also reads pending events into Xlib's queue.
  XSync(connection_->display(), False);
}

void XvfbTest::key(unsigned long keysym, bool down) {
  const KeyCode code = XKeysymToKeycode(client_, keysym);
  // Keycode 0 means no key in the keymap carries this keysym. The assertion returns only from key,
  // so the calling test continues with a failure recorded.
  ASSERT_NE(code, 0) << "no key for keysym " << keysym;
  XTestFakeKeyEvent(client_, code, down ? True : False, 0);
  // The flush sends the fake event to the server at once, instead of waiting for the client's next
  // round trip.
  XFlush(client_);
}

void XvfbTest::chord(unsigned long keysym, std::chrono::milliseconds hold) {
  for (KeySym m : {XK_Control_L, XK_Alt_L, XK_Super_L}) key(m, true);
  key(keysym, true);
  // The loop is spun rather than slept, so the services keep handling events during the hold. A
  // zero hold releases the key at once.
  if (hold.count() > 0) orvane::testing::spinFor(hold);
  key(keysym, false);
  for (KeySym m : {XK_Super_L, XK_Alt_L, XK_Control_L}) key(m, false);
}

unsigned long XvfbTest::topLevel(const char* instance, const char* className, std::optional<long> pid,
                                 bool hidden) {
  const Window w = XCreateSimpleWindow(client_, DefaultRootWindow(client_), 0, 0, 10, 10, 0, 0, 0);
  XClassHint hint{const_cast<char*>(instance), const_cast<char*>(className)};
  XSetClassHint(client_, w, &hint);
  if (pid) {
    const long value = *pid;
    XChangeProperty(client_, w, XInternAtom(client_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
  }
  if (hidden) {
    const long state = static_cast<long>(XInternAtom(client_, "_NET_WM_STATE_HIDDEN", False));
    XChangeProperty(client_, w, XInternAtom(client_, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&state), 1);
  }
  return w;
}

void XvfbTest::setRootWindows(const char* property, const std::vector<unsigned long>& windows) {
  // Xlib takes 32-bit properties as longs.
  const std::vector<long> values(windows.begin(), windows.end());
  XChangeProperty(client_, DefaultRootWindow(client_), XInternAtom(client_, property, False), XA_WINDOW, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(values.data()),
                  static_cast<int>(values.size()));
  XFlush(client_);
}

unsigned long XvfbTest::startSystemTray(const std::vector<unsigned long>& colors) {
  const Window root = DefaultRootWindow(client_);
  const Window tray = XCreateSimpleWindow(client_, root, 0, 0, 10, 10, 0, 0, 0);
  setSystemTrayColors(tray, colors);
  // Each screen has its own tray selection named by its number, for example _NET_SYSTEM_TRAY_S0 on
  // screen 0.
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(client_));
  const Atom selection = XInternAtom(client_, name.c_str(), False);
  XSetSelectionOwner(client_, selection, tray, CurrentTime);
  // The MANAGER message tells root listeners that the selection has a new owner. Its data holds
  // the time, the selection atom and the owner window.
  XEvent manager{};
  manager.xclient.type = ClientMessage;
  manager.xclient.window = root;
  manager.xclient.message_type = XInternAtom(client_, "MANAGER", False);
  manager.xclient.format = 32;
  manager.xclient.data.l[0] = CurrentTime;
  manager.xclient.data.l[1] = static_cast<long>(selection);
  manager.xclient.data.l[2] = static_cast<long>(tray);
  XSendEvent(client_, root, False, StructureNotifyMask, &manager);
  XSync(client_, False);
  return tray;
}

void XvfbTest::setSystemTrayColors(unsigned long tray, const std::vector<unsigned long>& colors) {
  const Atom property = XInternAtom(client_, "_NET_SYSTEM_TRAY_COLORS", False);
  // An empty list deletes the property instead of writing zero values.
  if (colors.empty()) {
    XDeleteProperty(client_, tray, property);
  } else {
    const std::vector<long> values(colors.begin(), colors.end());
    XChangeProperty(client_, tray, property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
  }
  XSync(client_, False);
}

void XvfbTest::destroyWindow(unsigned long window) {
  XDestroyWindow(client_, window);
  XSync(client_, False);
}

std::pair<unsigned long, unsigned long> XvfbTest::panelWithChild() {
  const Window root = DefaultRootWindow(client_);
  const Window panel = XCreateSimpleWindow(client_, root, 0, 0, 200, 24, 0, 0, 0x202020);
  const Window child = XCreateSimpleWindow(client_, panel, 170, 0, 24, 24, 0, 0, 0x202020);
  // The child is mapped first so it is already shown when the panel maps. It sits at x 170, inside
  // the 200-wide panel.
  XMapWindow(client_, child);
  XMapWindow(client_, panel);
  XSync(client_, False);
  return {panel, child};
}

void XvfbTest::drawIn(unsigned long window) {
  GC gc = XCreateGC(client_, window, 0, nullptr);
  XSetForeground(client_, gc, 0xe0e0e0);
  XFillRectangle(client_, window, gc, 0, 0, 10, 10);
  XFreeGC(client_, gc);
  // The sync makes the drawing reach the server before the caller inspects the window.
  XSync(client_, False);
}

}  // namespace orvane::test

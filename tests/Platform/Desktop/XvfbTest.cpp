#include "XvfbTest.h"

#include <stdexcept>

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
  connection_ = platform::desktop::X11Connection::open(server_->displayName());
  ASSERT_TRUE(connection_);
  client_ = XOpenDisplay(server_->displayName().c_str());
  ASSERT_TRUE(client_);
  // A short auto-repeat delay, so that a held key really repeats within a test.
  XkbSetAutoRepeatRate(client_, XkbUseCoreKbd, 100, 30);
  XSync(client_, False);
}

void XvfbTest::TearDown() {
  if (client_) XCloseDisplay(client_);
  client_ = nullptr;
}

void XvfbTest::syncServices() {
  XSync(connection_->display(), False);
}

void XvfbTest::key(unsigned long keysym, bool down) {
  const KeyCode code = XKeysymToKeycode(client_, keysym);
  ASSERT_NE(code, 0) << "no key for keysym " << keysym;
  XTestFakeKeyEvent(client_, code, down ? True : False, 0);
  XFlush(client_);
}

void XvfbTest::chord(unsigned long keysym, std::chrono::milliseconds hold) {
  for (KeySym m : {XK_Control_L, XK_Alt_L, XK_Super_L}) key(m, true);
  key(keysym, true);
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

}  // namespace orvane::test

#include "XvfbTest.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace orvane::test {

XvfbServer* XvfbTest::server_ = nullptr;

void XvfbTest::SetUpTestSuite() { server_ = new XvfbServer; }

void XvfbTest::TearDownTestSuite() {
  delete server_;
  server_ = nullptr;
}

void XvfbTest::SetUp() {
  if (server_->displayName().empty()) GTEST_SKIP() << "Xvfb is not available";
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

void XvfbTest::key(unsigned long keysym, bool down) {
  const KeyCode code = XKeysymToKeycode(client_, keysym);
  ASSERT_NE(code, 0) << "no key for keysym " << keysym;
  XTestFakeKeyEvent(client_, code, down ? True : False, 0);
  XFlush(client_);
}

}  // namespace orvane::test

#include "Platform/Desktop/X11/XDisplayHandle.h"

#include "Platform/Desktop/X11/XServerLoss.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <map>
#include <mutex>

namespace orvane::platform::desktop {

namespace {

// Xlib's default error handler ends the process; a CRTC that vanished between two requests
// must not. Errors are counted per connection and read back by sync().
std::mutex g_errorsMutex;
std::map<Display*, unsigned long> g_errors;
std::once_flag g_handlerInstalled;

int countError(Display* display, XErrorEvent*) {
  std::lock_guard lock(g_errorsMutex);
  ++g_errors[display];
  return 0;
}

unsigned long errorCount(Display* display) {
  std::lock_guard lock(g_errorsMutex);
  const auto it = g_errors.find(display);
  return it == g_errors.end() ? 0 : it->second;
}

}  // namespace

XDisplayHandle::XDisplayHandle(const std::string& displayName) {
  std::call_once(g_handlerInstalled, [] { XSetErrorHandler(countError); });
  display_ = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (display_ == nullptr) return;
  // A server that goes away ends the program through its steps that need no X server.
  XServerLoss::watch(display_);
  int eventBase = 0, errorBase = 0;
  if (XRRQueryExtension(display_, &eventBase, &errorBase)) XRRQueryVersion(display_, &randrMajor_, &randrMinor_);
}

XDisplayHandle::~XDisplayHandle() {
  if (display_ == nullptr) return;
  XCloseDisplay(display_);
  std::lock_guard lock(g_errorsMutex);
  g_errors.erase(display_);
}

unsigned long XDisplayHandle::rootWindow() const {
  return display_ != nullptr ? DefaultRootWindow(display_) : 0;
}

int XDisplayHandle::defaultScreen() const {
  return display_ != nullptr ? DefaultScreen(display_) : 0;
}

bool XDisplayHandle::sync() {
  if (display_ == nullptr) return false;
  XSync(display_, False);
  const unsigned long now = errorCount(display_);
  const bool clean = now == seenErrors_;
  seenErrors_ = now;
  return clean;
}

}  // namespace orvane::platform::desktop

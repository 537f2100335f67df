/*
 * Maps a plain window on an Xlib connection of its own and hands that connection to a thread that
 * reacts to events until stop() is set. Events are selected before mapping and synced, so the
 * first visibility change is not missed; afterwards only the thread uses the display, and it
 * closes it.
 */
#include "SelfRaisingWindow.h"

#include <poll.h>

#include <X11/Xlib.h>

namespace orvane::testing {

SelfRaisingWindow::SelfRaisingWindow(const std::string& displayName, int x, int y, int width, int height,
                                     unsigned long watched) {
  Display* display = XOpenDisplay(displayName.c_str());
  // Without a display no thread starts, so isOpen() stays false.
  if (display == nullptr) return;
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, 0, 0x907050);
  XSelectInput(display, window, VisibilityChangeMask);
  // Structure events of a window of another client arrive on this connection once selected here.
  XSelectInput(display, watched, StructureNotifyMask);
  XMapRaised(display, window);
  XSync(display, False);
  thread_ = std::thread([this, display, window, watched] { run(display, window, watched); });
}

SelfRaisingWindow::~SelfRaisingWindow() {
  stop();
}

void SelfRaisingWindow::stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void SelfRaisingWindow::run(void* opened, unsigned long window, unsigned long watched) {
  auto* display = static_cast<Display*>(opened);
  while (!stop_) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == VisibilityNotify && event.xvisibility.window == window &&
          event.xvisibility.state != VisibilityUnobscured) {
        XRaiseWindow(display, window);
        ++raises_;
      } else if (event.type == ConfigureNotify && event.xconfigure.window == watched) {
        ++restacks_;
      }
    }
    // Sends the queued raises before the short sleep.
    XFlush(display);
    // A short wait, so that a stop is seen soon.
    pollfd readable{ConnectionNumber(display), POLLIN, 0};
    ::poll(&readable, 1, 10);
  }
  XCloseDisplay(display);
}

}  // namespace orvane::testing

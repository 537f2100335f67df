#include "Platform/Desktop/X11/XcbBatch.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>

namespace orvane::platform::desktop {

XcbBatch::XcbBatch(Display* display) : display_(display), connection_(XGetXCBConnection(display)) {}

XcbBatch::~XcbBatch() {
  XEventsQueued(display_, QueuedAfterReading);
}

void XcbBatch::sendAll() {
  // Nothing to send costs no system call.
  xcb_flush(connection_);
}

}  // namespace orvane::platform::desktop

#include "Platform/Desktop/X11/OverlayStacking.h"

#include <QObject>
#include <QTimer>

#include <algorithm>

// Xlib after Qt: its macros (None, Bool, Status) would clash with Qt's headers.
#include <X11/Xlib.h>

namespace orvane::platform::desktop {

OverlayStacking::OverlayStacking(std::shared_ptr<XEventPump> connection)
    : connection_(std::move(connection)), context_(std::make_unique<QObject>()) {
  listener_ = connection_->addListener([this](XEvent& e) { handleEvent(e); });
}

OverlayStacking::~OverlayStacking() {
  watch(false);
  connection_->removeListener(listener_);
}

void OverlayStacking::setOverlays(std::vector<unsigned long> windows) {
  std::sort(windows.begin(), windows.end());
  if (windows == overlays_) return;
  overlays_ = std::move(windows);
  watch(!overlays_.empty());
  restack();
}

void OverlayStacking::watch(bool on) {
  if (on == watching_) return;
  watching_ = on;
  // What was learnt of the root's children holds only while their events come.
  children_.clear();
  Display* display = connection_->display();
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, connection_->root(), &attributes);
  // Added to, or taken from, whatever this connection selects on the root window already.
  const long mask = on ? attributes.your_event_mask | SubstructureNotifyMask
                       : attributes.your_event_mask & ~SubstructureNotifyMask;
  XSelectInput(display, connection_->root(), mask);
  XFlush(display);
}

const OverlayStacking::Child& OverlayStacking::child(unsigned long window) {
  const auto known = children_.find(window);
  if (known != children_.end()) return known->second;
  // A window that went away meanwhile answers with an error, which the connection counts.
  XWindowAttributes attributes{};
  Child facts;
  if (XGetWindowAttributes(connection_->display(), window, &attributes) != 0) {
    facts.inputOutput = attributes.c_class == InputOutput;
    facts.overrideRedirect = attributes.override_redirect != 0;
    facts.mapped = attributes.map_state != IsUnmapped;
  }
  return children_[window] = facts;
}

void OverlayStacking::handleEvent(XEvent& event) {
  if (!watching_) return;
  const Window root = connection_->root();
  switch (event.type) {
    case CreateNotify:
      if (event.xcreatewindow.parent == root) children_.erase(event.xcreatewindow.window);
      return;
    case DestroyNotify:
      if (event.xdestroywindow.event == root) children_.erase(event.xdestroywindow.window);
      return;
    case ReparentNotify:
      if (event.xreparent.event == root) children_.erase(event.xreparent.window);
      return;
    case UnmapNotify:
      if (event.xunmap.event == root) {
        if (const auto it = children_.find(event.xunmap.window); it != children_.end())
          it->second.mapped = false;
      }
      return;
    case MapNotify:
      if (event.xmap.event != root) return;
      if (const auto it = children_.find(event.xmap.window); it != children_.end()) {
        it->second.mapped = true;
        it->second.overrideRedirect = event.xmap.override_redirect != 0;
      }
      if (!event.xmap.override_redirect) restackSoon();
      return;
    case ConfigureNotify:
      // Restacked or moved; the overlays' own restacking (override-redirect) starts nothing.
      if (event.xconfigure.event != root || event.xconfigure.window == root) return;
      if (const auto it = children_.find(event.xconfigure.window); it != children_.end())
        it->second.overrideRedirect = event.xconfigure.override_redirect != 0;
      if (!event.xconfigure.override_redirect) restackSoon();
      return;
    case CirculateNotify:
      if (event.xcirculate.event == root) restackSoon();
      return;
    default:
      return;
  }
}

void OverlayStacking::restackSoon() {
  if (restackPending_) return;
  // One look at the stack for all that changed in this turn of the event loop (a window dragged
  // around sends a stream of these).
  restackPending_ = true;
  QTimer::singleShot(0, context_.get(), [this] {
    restackPending_ = false;
    restack();
  });
}

bool OverlayStacking::restack() {
  if (overlays_.empty()) return false;
  Display* display = connection_->display();
  Window root = None, parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, connection_->root(), &root, &parent, &children, &count) == 0) return false;
  const std::vector<Window> stack(children, children + count);  // bottom to top
  if (children != nullptr) XFree(children);

  const auto isOverlay = [&](Window w) { return std::binary_search(overlays_.begin(), overlays_.end(), w); };
  std::vector<Window> ours;
  Window highestAbove = None;  // the highest managed window above the lowest overlay
  for (const Window window : stack) {
    if (isOverlay(window)) {
      ours.push_back(window);
    } else if (!ours.empty()) {
      if (child(window).managed()) highestAbove = window;
    }
  }
  if (highestAbove == None) return false;
  // Right above it, bottom to top: what lay above it stays there, and so does the overlays' order.
  XWindowChanges changes{};
  changes.stack_mode = Above;
  changes.sibling = highestAbove;
  for (const Window window : ours) {
    XConfigureWindow(display, window, CWSibling | CWStackMode, &changes);
    changes.sibling = window;
  }
  XFlush(display);
  return true;
}

}  // namespace orvane::platform::desktop

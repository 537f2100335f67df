#include "Platform/Desktop/X11/OverlayStacking.h"

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <optional>

#include "Platform/Desktop/Linux/ServicesLog.h"
#include "Platform/Desktop/X11/XcbBatch.h"

// Xlib after Qt: its macros (None, Bool, Status) would clash with Qt's headers.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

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
  // around sends a stream of these), and none sooner than kLookInterval after the last one: a
  // window that raises itself whenever it is covered would otherwise fight the overlays as fast
  // as the X server goes.
  restackPending_ = true;
  const auto wait = std::max(lastLook_ + kLookInterval - std::chrono::steady_clock::now(),
                             std::chrono::steady_clock::duration::zero());
  const auto look = [this] {
    restackPending_ = false;
    if (std::chrono::steady_clock::now() < lastLook_ + kLookInterval) {
      restackSoon();  // a timer that fired early
      return;
    }
    restack();
  };
  QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(wait), Qt::PreciseTimer, context_.get(),
                     look);
}

bool OverlayStacking::restack() {
  if (overlays_.empty()) return false;
  lastLook_ = std::chrono::steady_clock::now();
  XcbBatch batch(connection_->display());
  xcb_connection_t* x = batch.connection();
  const auto tree =
      batch.reply(xcb_query_tree(x, static_cast<xcb_window_t>(connection_->root())), xcb_query_tree_reply);
  if (!tree) return false;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const std::vector<xcb_window_t> stack(
      children, children + xcb_query_tree_children_length(tree.get()));  // bottom to top

  const auto isOverlay = [&](xcb_window_t w) {
    return std::binary_search(overlays_.begin(), overlays_.end(), w);
  };
  const auto lowest = std::find_if(stack.begin(), stack.end(), isOverlay);
  if (lowest == stack.end()) return false;
  const auto bottom = static_cast<std::size_t>(lowest - stack.begin());
  const auto isManaged = [&](xcb_window_t w) {
    const auto known = children_.find(w);
    return known != children_.end() && known->second.managed();
  };

  // From the top down to the lowest overlay, the windows not known yet, up to the cap; nothing
  // under a managed window already known matters.
  std::vector<xcb_window_t> unknown;
  std::optional<std::size_t> unexamined;  // past the cap: the highest window left unexamined
  for (std::size_t i = stack.size() - 1; i > bottom; --i) {
    if (isOverlay(stack[i])) continue;
    if (children_.contains(stack[i])) {
      if (isManaged(stack[i])) break;
      continue;
    }
    if (unknown.size() == kMaxExamined) {
      unexamined = i;
      break;
    }
    unknown.push_back(stack[i]);
  }
  std::vector<xcb_get_window_attributes_cookie_t> asked;
  asked.reserve(unknown.size());
  for (const xcb_window_t window : unknown) asked.push_back(xcb_get_window_attributes(x, window));
  for (std::size_t i = 0; i < unknown.size(); ++i) {
    // A window that went away meanwhile answers with an error: nothing to keep the overlays under.
    Child facts;
    if (const auto attributes = batch.reply(asked[i], xcb_get_window_attributes_reply)) {
      facts.inputOutput = attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
      facts.overrideRedirect = attributes->override_redirect != 0;
      facts.mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    }
    children_[unknown[i]] = facts;
  }

  // The highest managed window above the lowest overlay; past the cap, the highest window left
  // unexamined, which may be one.
  xcb_window_t highestAbove = XCB_NONE;
  for (std::size_t i = stack.size() - 1; i > bottom && highestAbove == XCB_NONE; --i) {
    if (i == unexamined || (!isOverlay(stack[i]) && isManaged(stack[i]))) highestAbove = stack[i];
  }
  if (highestAbove == XCB_NONE) return false;
  if (unexamined && highestAbove == stack[*unexamined] && !saidCapped_) {
    saidCapped_ = true;
    qCInfo(servicesLog,
           "X11: more than %zu windows not known yet lie above Orvane's overlays; the %zu highest were "
           "examined, and the overlays went above the others",
           kMaxExamined, kMaxExamined);
  }
  // Right above it, bottom to top: what lay above it stays there, and so does the overlays' order.
  Display* display = connection_->display();
  XWindowChanges changes{};
  changes.stack_mode = Above;
  changes.sibling = highestAbove;
  for (const xcb_window_t window : stack) {
    if (!isOverlay(window)) continue;
    XConfigureWindow(display, window, CWSibling | CWStackMode, &changes);
    changes.sibling = window;
  }
  XFlush(display);
  return true;
}

}  // namespace orvane::platform::desktop

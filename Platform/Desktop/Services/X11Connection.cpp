/*
 * Owns one Xlib display connection and fans its events out to registered listeners on the Qt main
 * loop. A socket notifier on the connection's descriptor and the event dispatcher's aboutToBlock
 * signal both call dispatchPending, which drains every queued event. aboutToBlock catches events
 * Xlib has already read into its own queue, where the socket shows nothing new. Listeners are
 * keyed by increasing ids and removed by id.
 */
#include "Platform/Desktop/Services/X11Connection.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <vector>

#include "Platform/Desktop/Services/ServicesLog.h"

// Xlib after Qt: its macros (None, Bool, Status) would clash with Qt's headers.
#include <X11/Xlib.h>

namespace orvane::platform::desktop {

std::shared_ptr<X11Connection> X11Connection::open(const std::string& displayName) {
  // An empty name lets Xlib fall back to the DISPLAY environment variable, which is also what the
  // log message reports.
  Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (!display) {
    qCInfo(servicesLog, "X11: no display %s; global shortcuts, brightness keys and the window list are not available",
           displayName.empty() ? qgetenv("DISPLAY").constData() : displayName.c_str());
    return nullptr;
  }
  // Returned as a shared_ptr so the connection lives as long as its last user; a null result means
  // the X features are unavailable.
  return std::shared_ptr<X11Connection>(new X11Connection(display));
}

X11Connection::X11Connection(Display* display)
    : display_(display), root_(DefaultRootWindow(display)), context_(std::make_unique<QObject>()) {
  notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, context_.get(), [this] { dispatchPending(); });
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, context_.get(),
                     [this] { dispatchPending(); });
  }
}

X11Connection::~X11Connection() {
  // Notifier and connections go first so no dispatch can run against a closed display.
  notifier_.reset();
  context_.reset();
  XCloseDisplay(display_);
}

std::uint64_t X11Connection::addListener(Listener listener) {
  const auto id = nextId_++;
  listeners_.emplace(id, std::make_shared<Listener>(std::move(listener)));
  return id;
}

void X11Connection::removeListener(std::uint64_t id) { listeners_.erase(id); }

void X11Connection::dispatchPending() {
  if (dispatching_) return;  // a listener's round trip; the outer loop picks its events up
  dispatching_ = true;
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    // GenericEvent data lives in a cookie that must be fetched before listeners see the event and
    // freed after.
    const bool cookie = event.type == GenericEvent && XGetEventData(display_, &event.xcookie);
    // Listeners may add or remove listeners while being called: iterating a copy keeps the loop
    // valid, the contains check skips any removed during this event, and the weak_ptr skips one
    // whose entry is already gone.
    std::vector<std::pair<std::uint64_t, std::weak_ptr<Listener>>> snapshot;
    for (const auto& [id, listener] : listeners_) snapshot.emplace_back(id, listener);
    for (const auto& [id, weak] : snapshot) {
      if (!listeners_.contains(id)) continue;
      if (auto listener = weak.lock()) (*listener)(event);
    }
    if (cookie) XFreeEventData(display_, &event.xcookie);
  }
  // Sends any requests the listeners queued, so they do not wait for the next Xlib call.
  XFlush(display_);
  dispatching_ = false;
}

}  // namespace orvane::platform::desktop

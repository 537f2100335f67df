#include "Platform/Desktop/X11/XEventPump.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <vector>

#include "Platform/Desktop/Linux/ServicesLog.h"
#include "Platform/Desktop/X11/XDisplayHandle.h"
#include "Platform/Unicode.h"

// Xlib after Qt: its macros (None, Bool, Status) would clash with Qt's headers.
#include <X11/Xlib.h>

namespace orvane::platform::desktop {

std::shared_ptr<XEventPump> XEventPump::open(const std::string& displayName) {
  auto x = std::make_unique<XDisplayHandle>(displayName);
  if (!x->isOpen()) {
    // The name comes from the environment: escaped, it stays on its line.
    const std::string name =
        loggedText(displayName.empty() ? qgetenv("DISPLAY").toStdString() : displayName, 256);
    qCInfo(servicesLog,
           "X11: no display %s; global shortcuts, brightness keys and the window list are not available",
           name.c_str());
    return nullptr;
  }
  return std::shared_ptr<XEventPump>(new XEventPump(std::move(x)));
}

XEventPump::XEventPump(std::unique_ptr<XDisplayHandle> x)
    : x_(std::move(x)), root_(x_->rootWindow()), context_(std::make_unique<QObject>()) {
  notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display()), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, context_.get(), [this] { dispatchPending(); });
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, context_.get(),
                     [this] { dispatchQueued(); });
  }
}

XEventPump::~XEventPump() {
  notifier_.reset();
  context_.reset();
}

Display* XEventPump::display() const { return x_->display(); }

bool XEventPump::sync() { return x_->sync(); }

std::uint64_t XEventPump::addListener(Listener listener) {
  const auto id = nextId_++;
  listeners_.emplace(id, std::make_shared<Listener>(std::move(listener)));
  return id;
}

void XEventPump::removeListener(std::uint64_t id) { listeners_.erase(id); }

void XEventPump::dispatchPending() {
  if (dispatching_) return;  // a listener's round trip; the outer loop picks its events up
  dispatching_ = true;
  while (XPending(display()) > 0) {
    XEvent event;
    XNextEvent(display(), &event);
    const bool cookie = event.type == GenericEvent && XGetEventData(display(), &event.xcookie);
    deliver(event);
    if (cookie) XFreeEventData(display(), &event.xcookie);
  }
  XFlush(display());
  settledRequest_ = NextRequest(display());
  dispatching_ = false;
}

void XEventPump::deliver(XEvent& event) {
  std::vector<std::pair<std::uint64_t, std::weak_ptr<Listener>>> snapshot;
  for (const auto& [id, listener] : listeners_) snapshot.emplace_back(id, listener);
  for (const auto& [id, weak] : snapshot) {
    if (!listeners_.contains(id)) continue;
    if (auto listener = weak.lock()) (*listener)(event);
  }
}

void XEventPump::deliverKey(bool pressed, unsigned keyCode, unsigned state) {
  XEvent event{};
  event.xkey.type = pressed ? KeyPress : KeyRelease;
  event.xkey.display = display();
  event.xkey.window = root_;
  event.xkey.root = root_;
  event.xkey.time = CurrentTime;
  event.xkey.state = state;
  event.xkey.keycode = keyCode;
  event.xkey.same_screen = True;
  deliver(event);
}

void XEventPump::dispatchQueued() {
  // Events can wait unseen in Xlib's queue only after a request went out since the last
  // dispatch (a reply's wait reads whatever the socket holds); otherwise the socket's notifier
  // tells of new ones. So an idle loop turn costs no system call here.
  if (NextRequest(display()) == settledRequest_ && XEventsQueued(display(), QueuedAlready) == 0) return;
  dispatchPending();
}

}  // namespace orvane::platform::desktop

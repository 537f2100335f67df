#include "Platform/Desktop/X11/X11ClientList.h"

#include <algorithm>


#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace orvane::platform::desktop {

namespace {

// The property's 32-bit items (Xlib hands them out as longs).
std::vector<unsigned long> cardinals(Display* display, Window window, Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, type, &actualType, &format, &count, &after,
                         &data) == Success &&
      actualType == type && format == 32 && data) {
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    values.assign(items, items + count);
  }
  if (data) XFree(data);
  return values;
}

// The same applications, whichever is active or minimised.
bool sameApplications(const std::vector<X11Application>& a, const std::vector<X11Application>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const X11Application& x, const X11Application& y) {
    return x.processId == y.processId && x.className == y.className && x.instanceName == y.instanceName;
  });
}

}  // namespace

X11ClientList::X11ClientList(std::shared_ptr<XEventPump> connection, MainLoop& main)
    : connection_(std::move(connection)), observers_(main) {
  Display* display = connection_->display();
  clientListAtom_ = XInternAtom(display, "_NET_CLIENT_LIST", False);
  activeWindowAtom_ = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, connection_->root(), &attributes);
  // Added to whatever this connection selects on the root window already.
  XSelectInput(display, connection_->root(), attributes.your_event_mask | PropertyChangeMask);
  XFlush(display);
  last_ = applications();
  listener_ = connection_->addListener([this](XEvent& e) { handleEvent(e); });
}

X11ClientList::~X11ClientList() { connection_->removeListener(listener_); }

std::vector<X11Application> X11ClientList::applications() const {
  Display* display = connection_->display();
  const Window root = connection_->root();
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  const Atom stateAtom = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom hiddenAtom = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
  const auto active = cardinals(display, root, activeWindowAtom_, XA_WINDOW);
  const Window activeWindow = active.empty() ? None : active.front();

  std::vector<X11Application> apps;
  std::vector<bool> allHidden;
  // A window may be gone by the time its properties are read.
  connection_->sync();
  for (const unsigned long window : cardinals(display, root, clientListAtom_, XA_WINDOW)) {
    X11Application app;
    if (const auto pid = cardinals(display, window, pidAtom, XA_CARDINAL); !pid.empty())
      app.processId = static_cast<long>(pid.front());
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint)) {
      if (hint.res_class) app.className = hint.res_class;
      if (hint.res_name) app.instanceName = hint.res_name;
      XFree(hint.res_class);
      XFree(hint.res_name);
    }
    const auto state = cardinals(display, window, stateAtom, XA_ATOM);
    const bool hidden = std::find(state.begin(), state.end(), hiddenAtom) != state.end();
    const bool isActive = window == activeWindow;
    if (!connection_->sync()) continue;  // closed while we read it

    const auto same = std::find_if(apps.begin(), apps.end(), [&](const X11Application& a) {
      return app.processId ? a.processId == app.processId : (!a.processId && a.className == app.className);
    });
    if (same == apps.end()) {
      app.isActive = isActive;
      apps.push_back(app);
      allHidden.push_back(hidden);
    } else {
      const auto index = static_cast<std::size_t>(same - apps.begin());
      same->isActive = same->isActive || isActive;
      allHidden[index] = allHidden[index] && hidden;
    }
  }
  for (std::size_t i = 0; i < apps.size(); ++i) apps[i].isHidden = allHidden[i];
  return apps;
}

Observation X11ClientList::observeChanges(std::function<void(const X11ClientListChange&)> handler) {
  return observers_.add(std::move(handler));
}

void X11ClientList::handleEvent(XEvent& event) {
  if (event.type != PropertyNotify || event.xproperty.window != connection_->root()) return;
  if (event.xproperty.atom != clientListAtom_ && event.xproperty.atom != activeWindowAtom_) return;
  auto now = applications();
  if (now == last_) return;  // a window more for an application already listed
  const bool cameOrWent = !sameApplications(now, last_);
  last_ = std::move(now);
  observers_.notify({.applicationsCameOrWent = cameOrWent});
}

}  // namespace orvane::platform::desktop

#include "Platform/Desktop/X11/X11ClientList.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Desktop/Linux/ServicesLog.h"
#include "Platform/Desktop/X11/XcbBatch.h"

// Xlib after Qt: its macros (None, Bool, Status) would clash with Qt's headers.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace orvane::platform::desktop {

namespace {

// How much of a window's class (WM_CLASS: instance and class, each ended by a zero) and of its
// states (_NET_WM_STATE) is read: far more than any application sets, while the replies for
// thousands of windows, all held at once, stay small.
constexpr std::uint32_t kClassLongs = 256;
constexpr std::uint32_t kStateLongs = 64;

using PropertyReply = XcbReply<xcb_get_property_reply_t>;

// The property's 32-bit items, when it has the type asked for.
std::vector<std::uint32_t> items32(const PropertyReply& reply, std::uint32_t type) {
  std::vector<std::uint32_t> values;
  if (!reply || reply->type != type || reply->format != 32) return values;
  values.resize(static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / sizeof(std::uint32_t));
  if (!values.empty())
    std::memcpy(values.data(), xcb_get_property_value(reply.get()), values.size() * sizeof(std::uint32_t));
  return values;
}

// WM_CLASS as Xlib's XGetClassHint reads it: the instance up to the first zero, the class after it.
void readClass(const PropertyReply& reply, X11Application& app) {
  if (!reply || reply->type != XCB_ATOM_STRING || reply->format != 8) return;
  const std::string_view text(static_cast<const char*>(xcb_get_property_value(reply.get())),
                              static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
  const std::size_t end = text.find('\0');
  app.instanceName = std::string(text.substr(0, end));
  if (end == std::string_view::npos) return;
  const std::string_view rest = text.substr(end + 1);
  app.className = std::string(rest.substr(0, rest.find('\0')));
}

// The same applications, whichever is active or minimised.
bool sameApplications(const std::vector<X11Application>& a, const std::vector<X11Application>& b) {
  return std::equal(
      a.begin(), a.end(), b.begin(), b.end(), [](const X11Application& x, const X11Application& y) {
        return x.processId == y.processId && x.className == y.className && x.instanceName == y.instanceName;
      });
}

}  // namespace

X11ClientList::X11ClientList(std::shared_ptr<XEventPump> connection, MainLoop& main)
    : connection_(std::move(connection)), main_(main), observers_(main) {
  Display* display = connection_->display();
  char* names[] = {const_cast<char*>("_NET_CLIENT_LIST"), const_cast<char*>("_NET_ACTIVE_WINDOW"),
                   const_cast<char*>("_NET_WM_PID"), const_cast<char*>("_NET_WM_STATE"),
                   const_cast<char*>("_NET_WM_STATE_HIDDEN")};
  Atom atoms[std::size(names)] = {};
  XInternAtoms(display, names, static_cast<int>(std::size(names)), False, atoms);
  clientListAtom_ = atoms[0];
  activeWindowAtom_ = atoms[1];
  pidAtom_ = atoms[2];
  stateAtom_ = atoms[3];
  hiddenAtom_ = atoms[4];
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, connection_->root(), &attributes);
  // Added to whatever this connection selects on the root window already.
  XSelectInput(display, connection_->root(), attributes.your_event_mask | PropertyChangeMask);
  XFlush(display);
  last_ = applications();
  listener_ = connection_->addListener([this](XEvent& e) { handleEvent(e); });
}

X11ClientList::~X11ClientList() {
  connection_->removeListener(listener_);
}

std::vector<X11Application> X11ClientList::applications() const {
  XcbBatch batch(connection_->display());
  xcb_connection_t* x = batch.connection();
  const auto read = [&](xcb_get_property_cookie_t cookie) {
    return batch.reply(cookie, xcb_get_property_reply);
  };
  const auto root = static_cast<std::uint32_t>(connection_->root());
  const auto listed = xcb_get_property(x, 0, root, static_cast<std::uint32_t>(clientListAtom_),
                                       XCB_ATOM_WINDOW, 0, kMaxWindows);
  const auto active =
      xcb_get_property(x, 0, root, static_cast<std::uint32_t>(activeWindowAtom_), XCB_ATOM_WINDOW, 0, 1);
  const PropertyReply listReply = read(listed);
  const std::vector<std::uint32_t> windows = items32(listReply, XCB_ATOM_WINDOW);
  const std::vector<std::uint32_t> activeWindows = items32(read(active), XCB_ATOM_WINDOW);
  const std::uint32_t activeWindow = activeWindows.empty() ? 0 : activeWindows.front();
  if (listReply && listReply->bytes_after > 0 && !saidCapped_) {
    saidCapped_ = true;
    qCInfo(servicesLog,
           "X11: the window manager lists more than %zu windows; the applications of the first %zu are read",
           kMaxWindows, kMaxWindows);
  }

  // Every window's properties asked for before any is read.
  struct Asked {
    xcb_get_property_cookie_t pid, wmClass, state;
  };
  std::vector<Asked> asked;
  asked.reserve(windows.size());
  for (const std::uint32_t window : windows) {
    asked.push_back(
        {xcb_get_property(x, 0, window, static_cast<std::uint32_t>(pidAtom_), XCB_ATOM_CARDINAL, 0, 1),
         xcb_get_property(x, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, kClassLongs),
         xcb_get_property(x, 0, window, static_cast<std::uint32_t>(stateAtom_), XCB_ATOM_ATOM, 0,
                          kStateLongs)});
  }

  std::vector<X11Application> apps;
  std::vector<bool> allHidden;
  std::map<long, std::size_t> byProcess;
  std::map<std::string, std::size_t> byClass;  // clients that give no process id
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const PropertyReply pid = read(asked[i].pid);
    const PropertyReply wmClass = read(asked[i].wmClass);
    const PropertyReply state = read(asked[i].state);
    // No such window: an id of nothing, or a window closed while the list was read.
    if (!pid || !wmClass || !state) continue;
    X11Application app;
    if (const auto value = items32(pid, XCB_ATOM_CARDINAL); !value.empty())
      app.processId = static_cast<long>(value.front());
    readClass(wmClass, app);
    const auto states = items32(state, XCB_ATOM_ATOM);
    const bool hidden =
        std::find(states.begin(), states.end(), static_cast<std::uint32_t>(hiddenAtom_)) != states.end();
    const bool isActive = activeWindow != 0 && windows[i] == activeWindow;

    const std::size_t index = app.processId ? byProcess.try_emplace(*app.processId, apps.size()).first->second
                                            : byClass.try_emplace(app.className, apps.size()).first->second;
    if (index == apps.size()) {
      app.isActive = isActive;
      apps.push_back(std::move(app));
      allHidden.push_back(hidden);
    } else {
      apps[index].isActive = apps[index].isActive || isActive;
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
  // The changes already queued behind this one (a window manager mapping a session's windows)
  // are seen by the same read.
  if (readPending_) return;
  readPending_ = true;
  main_.post([this, alive = lifetime_.token()] {
    if (alive) readChanges();
  });
}

void X11ClientList::readChanges() {
  readPending_ = false;
  auto now = applications();
  if (now == last_) return;  // a window more for an application already listed
  const bool cameOrWent = !sameApplications(now, last_);
  last_ = std::move(now);
  observers_.notify({.applicationsCameOrWent = cameOrWent});
}

}  // namespace orvane::platform::desktop

#include "Platform/Desktop/X11/X11ClientList.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Desktop/Linux/ServicesLog.h"

// Xlib after Qt: its macros (None, Bool, Status) would clash with Qt's headers.
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace orvane::platform::desktop {

namespace {

// How much of a window's class (WM_CLASS: instance and class, each ended by a zero) and of its
// states (_NET_WM_STATE) is read: far more than any application sets, while the replies for
// thousands of windows, all held at once, stay small.
constexpr std::uint32_t kClassLongs = 256;
constexpr std::uint32_t kStateLongs = 64;

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeReply>;

// Property reads sent ahead of their replies, through Xlib's own connection: the replies to all
// the requests sent before a wait come back in the one round trip that wait takes. Every reply is
// taken (an error comes back with it, never to Xlib's error handler).
class PropertyReads {
 public:
  PropertyReads(xcb_connection_t* connection, std::uint64_t& roundTrips)
      : connection_(connection), roundTrips_(roundTrips) {}

  xcb_get_property_cookie_t request(std::uint32_t window, std::uint32_t property, std::uint32_t type,
                                    std::uint32_t longs) {
    sentSinceWait_ = true;
    return xcb_get_property(connection_, 0, window, property, type, 0, longs);
  }

  // Null when the request failed (a window gone or never there) or the connection broke.
  PropertyReply reply(xcb_get_property_cookie_t cookie) {
    if (sentSinceWait_) {
      ++roundTrips_;
      sentSinceWait_ = false;
    }
    xcb_generic_error_t* error = nullptr;
    PropertyReply reply(xcb_get_property_reply(connection_, cookie, &error));
    if (error != nullptr) {
      std::free(error);
      return nullptr;
    }
    return reply;
  }

 private:
  xcb_connection_t* connection_;
  std::uint64_t& roundTrips_;
  bool sentSinceWait_ = false;
};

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
  Display* display = connection_->display();
  PropertyReads reads(XGetXCBConnection(display), roundTrips_);
  const auto root = static_cast<std::uint32_t>(connection_->root());
  const auto listed =
      reads.request(root, static_cast<std::uint32_t>(clientListAtom_), XCB_ATOM_WINDOW, kMaxWindows);
  const auto active = reads.request(root, static_cast<std::uint32_t>(activeWindowAtom_), XCB_ATOM_WINDOW, 1);
  const PropertyReply listReply = reads.reply(listed);
  const std::vector<std::uint32_t> windows = items32(listReply, XCB_ATOM_WINDOW);
  const std::vector<std::uint32_t> activeWindows = items32(reads.reply(active), XCB_ATOM_WINDOW);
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
        {reads.request(window, static_cast<std::uint32_t>(pidAtom_), XCB_ATOM_CARDINAL, 1),
         reads.request(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, kClassLongs),
         reads.request(window, static_cast<std::uint32_t>(stateAtom_), XCB_ATOM_ATOM, kStateLongs)});
  }

  std::vector<X11Application> apps;
  std::vector<bool> allHidden;
  std::map<long, std::size_t> byProcess;
  std::map<std::string, std::size_t> byClass;  // clients that give no process id
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const PropertyReply pid = reads.reply(asked[i].pid);
    const PropertyReply wmClass = reads.reply(asked[i].wmClass);
    const PropertyReply state = reads.reply(asked[i].state);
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
  // Events that came in while the replies were awaited wait in xcb's queue, where the socket's
  // notifier does not see them: into Xlib's, where the connection's pump looks.
  XEventsQueued(display, QueuedAfterReading);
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

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

class QSocketNotifier;
class QObject;

namespace orvane::platform::desktop {

class XDisplayHandle;

// One Xlib connection of the desktop services (key grabs, raw brightness keys, the client
// list), separate from the toolkit's own, read from Qt's event loop on the main thread. Every
// event read goes to every listener; for XInput2 events the cookie data is already fetched.
class XEventPump {
 public:
  using Listener = std::function<void(XEvent&)>;

  // nullptr when no X display can be opened (no DISPLAY, no server); logged once.
  static std::shared_ptr<XEventPump> open(const std::string& displayName = {});
  ~XEventPump();
  XEventPump(const XEventPump&) = delete;
  XEventPump& operator=(const XEventPump&) = delete;

  Display* display() const;
  unsigned long root() const { return root_; }
  // Waits for the server to handle every request sent; false when one of them failed since the
  // previous sync (protocol errors are counted, never fatal).
  bool sync();

  // Listeners may be added and removed from inside a listener.
  std::uint64_t addListener(Listener listener);
  void removeListener(std::uint64_t id);

  // Hands out the events Xlib holds already and sends what is buffered. Called when the
  // socket is readable and whenever the event loop is about to sleep after requests went out,
  // since every round trip can leave events in Xlib's queue without the socket becoming
  // readable again.
  void dispatchPending();

  // A key that one of the toolkit's popups took: while a popup holds the keyboard the server
  // hands every key to it and activates no passive grab, so the popup passes its keys on here.
  // Every listener hears it as the key event a grab on the root window would have read (the
  // server's key code and modifier state).
  void deliverKey(bool pressed, unsigned keyCode, unsigned state);

 private:
  void deliver(XEvent& event);
  explicit XEventPump(std::unique_ptr<XDisplayHandle> x);
  // dispatchPending() when requests went out or events are queued since the last one.
  void dispatchQueued();

  std::unique_ptr<XDisplayHandle> x_;
  unsigned long root_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::unique_ptr<QObject> context_;
  std::uint64_t nextId_ = 1;
  std::map<std::uint64_t, std::shared_ptr<Listener>> listeners_;
  bool dispatching_ = false;
  unsigned long settledRequest_ = 0;  // the next request's number after the last dispatch
};

}  // namespace orvane::platform::desktop

#pragma once

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

typedef struct _XDisplay Display;

namespace orvane::platform::desktop {

struct FreeXcbReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, FreeXcbReply>;

// Requests sent ahead of their replies through Xlib's own connection, for reads of many windows
// at once (the client list's properties, the overlays' neighbours' attributes): every request of
// the batch goes out before the first reply is awaited, so the replies to all of them come back
// in the one round trip that wait takes, however many there are. Every reply is taken: an error
// comes back with it (never to Xlib's error handler) and reads as no reply. When the batch ends,
// the events that came in meanwhile are handed from xcb's queue to Xlib's, where the connection's
// pump looks (the socket's notifier would not see them again).
class XcbBatch {
 public:
  explicit XcbBatch(Display* display);
  ~XcbBatch();
  XcbBatch(const XcbBatch&) = delete;
  XcbBatch& operator=(const XcbBatch&) = delete;

  // Where the batch's requests go: xcb_get_property(batch.connection(), ...).
  xcb_connection_t* connection() const { return connection_; }

  // The reply to a request of the batch, taken by the request's reply function
  // (xcb_get_property_reply, ...); null when the request failed (a window gone or never there) or
  // the connection broke.
  template <typename Reply, typename Cookie>
  XcbReply<Reply> reply(Cookie cookie, Reply* (*take)(xcb_connection_t*, Cookie, xcb_generic_error_t**)) {
    sendAll();
    xcb_generic_error_t* error = nullptr;
    XcbReply<Reply> reply(take(connection_, cookie, &error));
    if (error != nullptr) {
      std::free(error);
      return nullptr;
    }
    return reply;
  }

 private:
  // What xcb's buffer still holds: a wait for a reply sends only up to that request, and xcb
  // sends its buffer on its own each time it fills, so the last part of a long batch would go out
  // only at the wait for its first reply, a round trip of its own.
  void sendAll();

  Display* display_;
  xcb_connection_t* connection_;
};

}  // namespace orvane::platform::desktop

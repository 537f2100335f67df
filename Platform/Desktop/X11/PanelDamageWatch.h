#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Platform/Desktop/X11/XEventPump.h"

namespace orvane::platform::desktop {

// Tells when the pixels of a panel change: the top-level window that holds a given window (a
// tray icon docked in it), through the X server's Damage extension, once per change until the
// change was heard. A panel that paints its background late (a tray starting with the session)
// or anew (another tint) is seen that way, without looking at it again and again. Main thread
// only; without the extension it tells nothing.
class PanelDamageWatch {
 public:
  PanelDamageWatch(std::shared_ptr<XEventPump> connection, std::function<void()> damaged);
  ~PanelDamageWatch();
  PanelDamageWatch(const PanelDamageWatch&) = delete;
  PanelDamageWatch& operator=(const PanelDamageWatch&) = delete;

  // Follows the top-level window (the root window's child) that holds `window`; 0 stops.
  void follow(unsigned long window);
  // The top-level window followed now; 0: none.
  unsigned long panel() const { return panel_; }

 private:
  void stop();
  void handleEvent(XEvent& event);

  std::shared_ptr<XEventPump> connection_;
  std::function<void()> damaged_;
  std::uint64_t listener_ = 0;
  int eventBase_ = -1;
  unsigned long followed_ = 0;
  unsigned long panel_ = 0;
  unsigned long damage_ = 0;
};

}  // namespace orvane::platform::desktop

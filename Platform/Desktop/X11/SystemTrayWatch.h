#pragma once

#include <QColor>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Desktop/X11/XEventPump.h"

namespace orvane::platform::desktop {

// The XEmbed system tray of the default screen as Orvane's own X connection sees it: the owner of
// the _NET_SYSTEM_TRAY_S<screen> selection and the colours it asks symbolic icons to be drawn in
// (_NET_SYSTEM_TRAY_COLORS on the owner's window, set by trays that follow a theme). Follows a
// new tray (the MANAGER message to the root window), the tray's end and changes of its colours,
// from X events alone. It also tells a tray that only passes its icons on to a StatusNotifierItem
// host (a proxy, such as a Plasma session runs beside its own host): its selection owner's
// process, found through the X-Resource extension, has a proxy's name. Main thread only.
class SystemTrayWatch {
 public:
  // `changed` runs after the tray, or its colours, changed.
  SystemTrayWatch(std::shared_ptr<XEventPump> connection, std::function<void()> changed);
  ~SystemTrayWatch();
  SystemTrayWatch(const SystemTrayWatch&) = delete;
  SystemTrayWatch& operator=(const SystemTrayWatch&) = delete;

  // The selection owner's window; 0 without a tray.
  unsigned long owner() const { return owner_; }
  // The colour the tray wants symbolic icons drawn in; nullopt when it sets none.
  const std::optional<QColor>& foreground() const { return foreground_; }
  // The name of the process that holds the selection (empty when it cannot be told: another
  // machine's client, a server without X-Resource, no tray).
  const std::string& ownerProcess() const { return ownerProcess_; }
  // The tray passes its icons on to a StatusNotifierItem host rather than showing them itself.
  bool isStatusNotifierProxy() const { return isStatusNotifierProxy(ownerProcess_); }
  // Whether a process of that name is such a proxy.
  static bool isStatusNotifierProxy(std::string_view processName);
  // The process that made the window, by the X-Resource extension; 0 when it cannot be told.
  static long processOf(Display* display, unsigned long window);

  // The foreground of a _NET_SYSTEM_TRAY_COLORS value: its first red, green, blue triple, each
  // 0-65535 (foreground, error, warning and success follow in that order); nullopt when it
  // holds fewer than three items.
  static std::optional<QColor> foregroundOf(const std::vector<unsigned long>& colors);

 private:
  void follow();
  void handleEvent(XEvent& event);

  std::shared_ptr<XEventPump> connection_;
  std::function<void()> changed_;
  std::uint64_t listener_ = 0;
  unsigned long selection_ = 0, manager_ = 0, colors_ = 0;
  unsigned long owner_ = 0;
  std::optional<QColor> foreground_;
  std::string ownerProcess_;
};

}  // namespace orvane::platform::desktop

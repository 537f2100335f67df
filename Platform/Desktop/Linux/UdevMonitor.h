#pragma once

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace orvane::platform::desktop {

// Device events of one kernel subsystem ("power_supply", "backlight"), read from Qt's event
// loop: the callback runs once for each batch of events that arrive together.
class UdevMonitor {
 public:
  UdevMonitor(const std::string& subsystem, std::function<void()> onEvents);
  ~UdevMonitor();
  UdevMonitor(const UdevMonitor&) = delete;
  UdevMonitor& operator=(const UdevMonitor&) = delete;

  // False when the netlink socket could not be opened (logged once by the constructor).
  bool available() const { return monitor_ != nullptr; }

 private:
  void receive();

  std::function<void()> onEvents_;
  struct udev* udev_ = nullptr;
  struct udev_monitor* monitor_ = nullptr;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace orvane::platform::desktop

/*
 * Opens a udev netlink monitor for one subsystem and gives its socket to a QSocketNotifier, so
 * Qt's event loop calls receive when events wait; any setup failure leaves monitor_ null and no
 * notifier is made.
 */
#include "Platform/Desktop/Linux/UdevMonitor.h"

#include <libudev.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "Platform/Desktop/Linux/ServicesLog.h"

namespace orvane::platform::desktop {

UdevMonitor::UdevMonitor(const std::string& subsystem, std::function<void()> onEvents)
    : onEvents_(std::move(onEvents)) {
  udev_ = udev_new();
  if (udev_) {
    // Without a running udev daemon (containers) the kernel's own events are the only ones.
    const char* source = access("/run/udev/control", F_OK) == 0 ? "udev" : "kernel";
    monitor_ = udev_monitor_new_from_netlink(udev_, source);
  }
  if (monitor_ && (udev_monitor_filter_add_match_subsystem_devtype(monitor_, subsystem.c_str(), nullptr) < 0 ||
                   udev_monitor_enable_receiving(monitor_) < 0)) {
    // udev_monitor_unref returns null, so this releases the half-set-up monitor and clears
    // monitor_ at once, which makes available() false.
    monitor_ = udev_monitor_unref(monitor_);
  }
  if (!monitor_) {
    qCInfo(servicesLog, "udev: no device events for %s; changes are found by polling only", subsystem.c_str());
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor_), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { receive(); });
}

UdevMonitor::~UdevMonitor() {
  // The notifier goes first, so no activation can reach receive once the monitor is released.
  notifier_.reset();
  if (monitor_) udev_monitor_unref(monitor_);
  if (udev_) udev_unref(udev_);
}

void UdevMonitor::receive() {
  bool any = false;
  // The socket is non-blocking: read until it is empty.
  while (udev_device* device = udev_monitor_receive_device(monitor_)) {
    udev_device_unref(device);
    any = true;
  }
  if (any && onEvents_) onEvents_();
}

}  // namespace orvane::platform::desktop

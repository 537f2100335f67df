#pragma once

#include <QDBusConnection>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "Platform/MainLoop.h"
#include "Platform/Power.h"
#include "Platform/ScreenLock.h"
#include "Platform/Workspace.h"

namespace orvane::platform::host {
class LinuxPowerSupplies;
class ProcRunningApplications;
}  // namespace orvane::platform::host

namespace orvane::platform::desktop {

class BacklightMonitor;
class DesktopRunningApplications;
class DesktopWorkspace;
class PowerProfilesMonitor;
class ScreenLockMonitor;
class UdevMonitor;
class X11ClientList;
class XEventPump;
class X11HotKeys;

// The desktop services over Linux mechanisms, owned in one place for the desktop platform:
// screen lock, Low Power Mode, power sources and their changes, the workspace, hot keys and
// the backlight. Whatever a machine lacks (an X display, a bus, a service, a backlight) leaves
// its service quiet, said once in the log. Create on the thread of the Qt application.
class DesktopServices {
 public:
  struct Options {
    std::string displayName{};  // empty: $DISPLAY
    QDBusConnection systemBus = QDBusConnection::systemBus();
    QDBusConnection sessionBus = QDBusConnection::sessionBus();
    std::filesystem::path root = "/";  // where /proc and /sys are found
  };

  // With the kernel's udev events for power supplies, the poll is only the fallback.
  static constexpr Ticks kPowerSupplyPollInterval = std::chrono::seconds(60);

  DesktopServices(MainLoop& main, Options options);
  ~DesktopServices();
  DesktopServices(const DesktopServices&) = delete;
  DesktopServices& operator=(const DesktopServices&) = delete;

  ScreenLock& screenLock();
  LowPowerMode& lowPowerMode();
  PowerSources& powerSources();
  Workspace& workspace();
  // Null without an X display. The input's hot keys are these.
  X11HotKeys* hotKeys();
  // Null without a backlight.
  BacklightMonitor* backlight();
  // Orvane's own X connection of these services; null without an X display.
  const std::shared_ptr<XEventPump>& x11() const { return x_; }

 private:
  std::shared_ptr<XEventPump> x_;
  std::unique_ptr<X11HotKeys> hotKeys_;
  std::unique_ptr<X11ClientList> clientList_;
  std::unique_ptr<host::ProcRunningApplications> processes_;
  std::unique_ptr<DesktopRunningApplications> applications_;
  std::unique_ptr<DesktopWorkspace> workspace_;
  std::unique_ptr<ScreenLockMonitor> screenLock_;
  std::unique_ptr<PowerProfilesMonitor> powerProfiles_;
  std::unique_ptr<host::LinuxPowerSupplies> powerSupplies_;
  std::unique_ptr<UdevMonitor> powerSupplyEvents_;
  std::unique_ptr<BacklightMonitor> backlight_;
};

}  // namespace orvane::platform::desktop

/*
 * Builds the desktop services in dependency order and owns them all. The X connection comes first,
 * and the X-based pieces exist only if it opened. Running applications combine the X client list
 * with the process list, and the workspace sits on top of them. Power supplies poll on an interval
 * that depends on whether udev events are available, and the backlight is kept only if it can be
 * read.
 */
#include "Platform/Desktop/DesktopServices.h"

#include "Platform/Desktop/Linux/BacklightMonitor.h"
#include "Platform/Desktop/DesktopRunningApplications.h"
#include "Platform/Desktop/DesktopWorkspace.h"
#include "Platform/Desktop/DBus/PowerProfilesMonitor.h"
#include "Platform/Desktop/DBus/ScreenLockMonitor.h"
#include "Platform/Desktop/Linux/UdevMonitor.h"
#include "Platform/Desktop/X11/X11ClientList.h"
#include "Platform/Desktop/X11/XEventPump.h"
#include "Platform/Desktop/X11/X11HotKeys.h"
#include "Platform/Host/LinuxPowerSupplies.h"
#include "Platform/Host/ProcRunningApplications.h"

namespace orvane::platform::desktop {

DesktopServices::DesktopServices(MainLoop& main, Options options) {
  x_ = XEventPump::open(options.displayName);
  // Hot keys and the client list need the X connection, so without it they stay null.
  if (x_) {
    hotKeys_ = std::make_unique<X11HotKeys>(x_, main);
    clientList_ = std::make_unique<X11ClientList>(x_, main);
  }
  processes_ = std::make_unique<host::ProcRunningApplications>(main, options.root);
  // clientList_.get() may be null here, when there is no X display.
  applications_ = std::make_unique<DesktopRunningApplications>(main, clientList_.get(), *processes_);
  workspace_ = std::make_unique<DesktopWorkspace>(main, *applications_);
  screenLock_ = std::make_unique<ScreenLockMonitor>(main, options.systemBus, options.sessionBus);
  powerProfiles_ = std::make_unique<PowerProfilesMonitor>(main, options.systemBus);
  // The kernel's events make a change known at once; the slow poll covers firmware that sends
  // none for the charge, which moves a percent in minutes. Without the events, the host's
  // quicker poll is all there is.
  powerSupplyEvents_ = std::make_unique<UdevMonitor>("power_supply", [this] {
    // The monitor is created before powerSupplies_, and this check covers any event that arrives
    // before the supplies exist.
    if (powerSupplies_) powerSupplies_->poll();
  });
  powerSupplies_ = std::make_unique<host::LinuxPowerSupplies>(
      main, options.root,
      powerSupplyEvents_->available() ? kPowerSupplyPollInterval : host::LinuxPowerSupplies::kDefaultPollInterval);
  backlight_ = std::make_unique<BacklightMonitor>(main, options.root / "sys");
  // If the first read fails the monitor is dropped, and backlight() returns null from then on.
  if (!backlight_->read()) backlight_.reset();
}

// Members are destroyed in reverse order of declaration, so powerSupplyEvents_ stops before the
// powerSupplies_ its callback polls, and x_ is destroyed last.
DesktopServices::~DesktopServices() = default;

ScreenLock& DesktopServices::screenLock() { return *screenLock_; }
LowPowerMode& DesktopServices::lowPowerMode() { return *powerProfiles_; }
PowerSources& DesktopServices::powerSources() { return *powerSupplies_; }
Workspace& DesktopServices::workspace() { return *workspace_; }
X11HotKeys* DesktopServices::hotKeys() { return hotKeys_.get(); }
BacklightMonitor* DesktopServices::backlight() { return backlight_.get(); }

}  // namespace orvane::platform::desktop

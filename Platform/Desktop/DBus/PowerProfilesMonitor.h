#pragma once

#include <QDBusConnection>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/MainLoop.h"
#include "Platform/Observation.h"
#include "Platform/Power.h"

namespace orvane::platform::desktop {

class DBusPropertyFollower;

// Low Power Mode is the power-profiles service's active profile "power-saver". The service
// answers under its current name and, on older systems, its former one; either serves.
// Without the service (or without a system bus) Low Power Mode is off, said once in the log.
class PowerProfilesMonitor final : public LowPowerMode {
 public:
  PowerProfilesMonitor(MainLoop& main, const QDBusConnection& systemBus);
  ~PowerProfilesMonitor() override;
  PowerProfilesMonitor(const PowerProfilesMonitor&) = delete;
  PowerProfilesMonitor& operator=(const PowerProfilesMonitor&) = delete;

  // As last heard from the service: off until its first answer arrives.
  bool isLowPowerModeEnabled() const override { return enabled_; }
  // Each switch into or out of Low Power Mode, including the service going away while on.
  Observation observePowerStateChanges(std::function<void(const PowerStateChange&)> handler) override;

 private:
  void update(bool initial);

  ObserverList<PowerStateChange> observers_;
  std::vector<std::unique_ptr<DBusPropertyFollower>> followers_;
  bool enabled_ = false;
};

}  // namespace orvane::platform::desktop

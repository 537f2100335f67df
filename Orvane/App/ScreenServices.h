#pragma once

#include <memory>

#include "Orvane/Screens/AutomationsPane.h"
#include "Orvane/Screens/GeneralView.h"
#include "Orvane/Shell/Battery.h"
#include "Orvane/Shell/LaunchAtLoginManager.h"
#include "Platform/Platform.h"

namespace orvane {

// The shell's services as the screens ask for them; the composition root hands these to the
// panes, so that the screens never see the shell.

// The General pane's launch-at-login switch.
class LaunchAtLoginSwitch final : public LoginItemSwitch {
 public:
  explicit LaunchAtLoginSwitch(LaunchAtLoginManager& manager) : manager_(manager) {}
  void setEnabled(bool enabled) override { manager_.setEnabled(enabled); }

 private:
  LaunchAtLoginManager& manager_;
};

// A battery monitor of the Automations pane's own.
class BatteryMonitorProbe final : public BatteryProbe {
 public:
  explicit BatteryMonitorProbe(const platform::Platform& platform) : battery_(platform) {}
  bool hasBattery() const override { return battery_.hasBattery(); }
  bool isStateKnown() const override { return battery_.readState() != BatteryState::unknown; }

 private:
  Battery battery_;
};

// Makes a new monitor for each pane that asks.
BatteryProbeFactory batteryProbeFactory(const platform::Platform& platform);

}  // namespace orvane

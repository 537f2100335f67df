#pragma once

#include <memory>

#include "Orvane/Screens/AutomationsPane.h"
#include "Orvane/Screens/GeneralView.h"
#include "Orvane/Screens/ShortcutRecorder.h"
#include "Orvane/Shell/Battery.h"
#include "Orvane/Shell/LaunchAtLoginManager.h"
#include "Orvane/Shell/ShortcutRegistrar.h"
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

// The application's activation and Dock presence for the General pane.
class PlatformActivation final : public ApplicationActivation {
 public:
  explicit PlatformActivation(platform::Application& application) : application_(application) {}
  void setActivationPolicy(platform::ActivationPolicy policy) override { application_.setActivationPolicy(policy); }
  void activateIgnoringOtherApps() override { application_.activate(true); }
  void orderFrontFirstWindow() override;

 private:
  platform::Application& application_;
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

// The shell's shortcut registrar for the Shortcuts pane's recorders.
class ShellShortcutRegistry final : public ShortcutRegistry {
 public:
  explicit ShellShortcutRegistry(ShortcutRegistrar& registrar) : registrar_(registrar) {}
  std::optional<KeyChord> shortcut(std::string_view name) const override;
  void setShortcut(std::string_view name, std::optional<KeyChord> chord) override;
  std::optional<std::string> holder(const KeyChord& chord) const override {
    return registrar_.holder(Shortcut{chord.carbonKeyCode, chord.carbonModifiers});
  }
  void setRecording(bool recording) override { registrar_.setRecording(recording); }
  // As a menu shows the key equivalent (the key named as the layout in use names it).
  std::string displayText(const KeyChord& chord) const override;
  platform::Observation observeChanges(std::function<void()> handler) override;

 private:
  ShortcutRegistrar& registrar_;
};

// Makes a new monitor for each pane that asks.
BatteryProbeFactory batteryProbeFactory(const platform::Platform& platform);

}  // namespace orvane

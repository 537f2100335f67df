#pragma once

#include "Platform/LoginItems.h"
#include "Platform/Preferences.h"
#include "Platform/SystemInfo.h"

namespace orvane {

// The one switch that makes the application start when the user logs in. The General settings
// pane writes it; the enable-failure alerts read it. It keeps nothing of its own: on systems
// with the main-application service the system's registration is the switch; on older ones the
// last value the system accepted is remembered in a preference. Failures are silent: the switch
// simply reads what the system says next time.
class LaunchAtLoginManager {
 public:
  LaunchAtLoginManager(platform::LoginItems& loginItems, platform::Preferences& standard,
                       const platform::Bundle& bundle)
      : loginItems_(loginItems), standard_(standard), bundle_(bundle) {}

  // Registered and enabled; waiting for the user's approval reads false.
  bool isEnabled() const;
  void setEnabled(bool enabled);

 private:
  platform::LoginItems& loginItems_;
  platform::Preferences& standard_;
  const platform::Bundle& bundle_;
};

}  // namespace orvane

#pragma once

#include <string_view>

namespace orvane::platform {

// The main application's login-item registration, as the system reports it.
enum class LoginItemStatus { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };

// Starting the application when the user logs in. Systems from macOS 13 on register the main
// application as a service; older ones have a switch per bundle identifier and report nothing
// back but whether the switch was accepted.
class LoginItems {
 public:
  virtual ~LoginItems() = default;
  // Whether the main-application service exists here (macOS 13 and later); asked afresh at every
  // use, since the answer comes from the running system.
  virtual bool isMainAppServiceAvailable() const = 0;
  virtual LoginItemStatus mainAppStatus() const = 0;
  // False when the system refused.
  virtual bool registerMainApp() = 0;
  virtual bool unregisterMainApp() = 0;
  // The switch of older systems; false when it was refused.
  virtual bool setLoginItemEnabled(std::string_view bundleIdentifier, bool enabled) = 0;
};

}  // namespace orvane::platform

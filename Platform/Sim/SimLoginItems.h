#pragma once

#include <optional>
#include <string>

#include "Platform/LoginItems.h"
#include "Platform/Sim/SimTrace.h"

namespace orvane::sim {

// The simulated Mac's login items: macOS 14 unless a test sets another version. Every call is
// traced ("loginItems.register", "loginItems.unregister", "loginItems.legacy <id> <true|false>")
// and every answer is scriptable. A registration that succeeds makes the status enabled (or
// requires-approval when the test says the user must approve it); an unregistration that
// succeeds makes it not-registered.
class SimLoginItems final : public platform::LoginItems {
 public:
  explicit SimLoginItems(SimTrace& trace) : trace_(trace) {}

  bool isMainAppServiceAvailable() const override { return osMajorVersion_ >= 13; }
  platform::LoginItemStatus mainAppStatus() const override { return status_; }
  bool registerMainApp() override;
  bool unregisterMainApp() override;
  bool setLoginItemEnabled(std::string_view bundleIdentifier, bool enabled) override;

  void setOperatingSystemMajorVersion(int major) { osMajorVersion_ = major; }
  void setStatus(platform::LoginItemStatus status) { status_ = status; }
  void setRegisterSucceeds(bool succeeds) { registerSucceeds_ = succeeds; }
  void setUnregisterSucceeds(bool succeeds) { unregisterSucceeds_ = succeeds; }
  void setApprovalRequired(bool required) { approvalRequired_ = required; }
  void setLegacySucceeds(bool succeeds) { legacySucceeds_ = succeeds; }

  // The legacy switch as the system last accepted it.
  std::optional<bool> legacyEnabled() const { return legacyEnabled_; }

 private:
  SimTrace& trace_;
  int osMajorVersion_ = 14;
  platform::LoginItemStatus status_ = platform::LoginItemStatus::notRegistered;
  bool registerSucceeds_ = true;
  bool unregisterSucceeds_ = true;
  bool approvalRequired_ = false;
  bool legacySucceeds_ = true;
  std::optional<bool> legacyEnabled_;
};

}  // namespace orvane::sim

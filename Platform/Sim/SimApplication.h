#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Application.h"
#include "Platform/Sim/SimTrace.h"
#include "Platform/Sim/SimWindows.h"

namespace orvane::sim {

// The simulated application. Launching and termination run at once, inside the calls (there is
// no real loop to end): a test reads hasTerminated() and exitStatus().
//
// Trace: "app.willFinishLaunching", "app.didFinishLaunching", "app.terminate" (a request),
// "app.terminated <status>", "app.policy regular|accessory|prohibited", "app.activate",
// "app.syslog <line>", "app.stdout <line>".
class SimApplication final : public platform::Application {
 public:
  SimApplication(SimWindows& windows, SimTrace& trace);

  void finishLaunching(platform::ApplicationDelegate& delegate) override;
  void terminate() override;
  bool hasTerminated() const override { return exitStatus_.has_value(); }
  void exit(int status) override;

  platform::ActivationPolicy activationPolicy() const override { return policy_; }
  void setActivationPolicy(platform::ActivationPolicy policy) override;
  bool isActive() const override { return active_; }
  void activate(bool ignoringOtherApps) override;
  std::vector<platform::WindowRef> windows() const override;
  std::optional<std::string> localizedName() const override { return localizedName_; }

  void systemLog(std::string_view line) override;
  void standardOutputLine(std::string_view line) override;

  // For tests
  std::optional<int> exitStatus() const { return exitStatus_; }
  const std::vector<std::string>& systemLogLines() const { return systemLog_; }
  const std::vector<std::string>& standardOutputLines() const { return standardOutput_; }
  // How many terminate requests the delegate answered "cancel" or "later".
  int refusedTerminations() const { return refused_; }
  void setActive(bool active) { active_ = active; }
  void setLocalizedName(std::optional<std::string> name) { localizedName_ = std::move(name); }
  int activations() const { return activations_; }

 private:
  SimWindows& windows_;
  SimTrace& trace_;
  platform::ApplicationDelegate* delegate_ = nullptr;
  std::optional<int> exitStatus_;
  int refused_ = 0;
  platform::ActivationPolicy policy_ = platform::ActivationPolicy::Regular;
  bool active_ = false;
  int activations_ = 0;
  std::optional<std::string> localizedName_ = "Orvane";
  std::vector<std::string> systemLog_;
  std::vector<std::string> standardOutput_;
};

}  // namespace orvane::sim

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Application.h"

namespace orvane::platform::desktop {

class DesktopWindows;
class TaskbarPresence;

// The running application on the desktop. There is no Dock: the regular activation policy lists
// the application's ordinary windows in the desktop's task bar, the others keep them out of it
// (and out of the pager). Terminating (after the delegate agreed) and exiting end the event loop; the
// system log and standard output are the process's own.
class DesktopApplication final : public Application {
 public:
  DesktopApplication(DesktopWindows& windows, TaskbarPresence& taskbar) : windows_(windows), taskbar_(taskbar) {}

  void finishLaunching(ApplicationDelegate& delegate) override;
  void terminate() override;
  bool hasTerminated() const override { return exitStatus_.has_value(); }
  void exit(int status) override;

  ActivationPolicy activationPolicy() const override { return policy_; }
  void setActivationPolicy(ActivationPolicy policy) override;
  bool isActive() const override;
  // Brings the newest of the application's titled windows to the front.
  void activate(bool ignoringOtherApps) override;
  std::vector<WindowRef> windows() const override;
  std::optional<std::string> localizedName() const override { return "Orvane"; }

  void systemLog(std::string_view line) override;
  void standardOutputLine(std::string_view line) override;

  std::optional<int> exitStatus() const { return exitStatus_; }

 private:
  DesktopWindows& windows_;
  TaskbarPresence& taskbar_;
  ApplicationDelegate* delegate_ = nullptr;
  std::optional<int> exitStatus_;
  ActivationPolicy policy_ = ActivationPolicy::Regular;
};

}  // namespace orvane::platform::desktop

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Notifications.h"
#include "Platform/Observation.h"

namespace orvane::platform {

// Posted on the workspace's centre, the workspace as sender, when the accessibility display
// options (colour inversion among them) change.
inline constexpr const char* kAccessibilityDisplayOptionsDidChangeNotification =
    "NSWorkspaceAccessibilityDisplayOptionsDidChangeNotification";

// Raw values 0, 1, 2 as the system numbers them; Other for anything else.
enum class ActivationPolicy { Regular = 0, Accessory = 1, Prohibited = 2, Other = 3 };

struct RunningApplication {
  std::optional<std::string> bundleIdentifier{};
  std::optional<std::string> localizedName{};
  ActivationPolicy activationPolicy = ActivationPolicy::Regular;
  bool isActive = false;
  bool isHidden = false;
  friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

class Workspace {
 public:
  virtual ~Workspace() = default;

  virtual bool accessibilityDisplayShouldInvertColors() const = 0;
  // In the system's order.
  virtual std::vector<RunningApplication> runningApplications() const = 0;
  // Runs the handler (as a main-loop task) after the list of running applications changed: an
  // application launched or quit.
  virtual Observation observeRunningApplications(std::function<void()> handler) = 0;
  virtual std::optional<RunningApplication> frontmostApplication() const = 0;
  // Opens a URL with its default handler; false when nothing could open it.
  virtual bool openUrl(const std::string& url) = 0;

  // The workspace's own notification centre.
  virtual NotificationCenter& notificationCenter() = 0;
  // The identity of the shared workspace, the sender of its notifications.
  virtual const void* identity() const = 0;
};

}  // namespace orvane::platform

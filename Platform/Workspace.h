#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Observation.h"

namespace orvane::platform {

// The accessibility display options (colour inversion among them) changed. Carries nothing:
// observers read the options they care about.
struct AccessibilityDisplayOptionsChange {};

// The list of running applications changed: an application launched or quit. Carries nothing:
// observers read the list again.
struct RunningApplicationsChange {};

// Raw values 0, 1, 2 as the system numbers them; Other for anything else.
enum class ActivationPolicy { Regular = 0, Accessory = 1, Prohibited = 2, Other = 3 };

struct RunningApplication {
  std::optional<std::string> bundleIdentifier{};
  std::optional<std::string> localizedName{};
  ActivationPolicy activationPolicy = ActivationPolicy::Regular;
  bool isActive = false;
  bool isHidden = false;
  // Where the application is installed, when known.
  std::optional<std::string> bundlePath{};
  friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

class Workspace {
 public:
  virtual ~Workspace() = default;

  virtual bool accessibilityDisplayShouldInvertColors() const = 0;
  // In the system's order.
  virtual std::vector<RunningApplication> runningApplications() const = 0;
  // Every change of the list of running applications.
  virtual Observation observeRunningApplications(std::function<void(const RunningApplicationsChange&)> handler) = 0;
  virtual std::optional<RunningApplication> frontmostApplication() const = 0;
  // Opens a URL with its default handler; false when nothing could open it.
  virtual bool openUrl(const std::string& url) = 0;

  // Every change of the accessibility display options, also one that leaves a given option
  // as it was.
  virtual Observation observeAccessibilityDisplayOptions(
      std::function<void(const AccessibilityDisplayOptionsChange&)> handler) = 0;
};

}  // namespace orvane::platform

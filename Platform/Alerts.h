#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Windows.h"

namespace orvane::platform {

enum class AlertStyle { Warning, Informational, Critical };

// The response of the first button; the second is one more, and so on. Other endings (the
// sheet dismissed some other way) give other codes.
using AlertResponse = std::int64_t;
inline constexpr AlertResponse kAlertFirstButtonReturn = 1000;
inline constexpr AlertResponse kAlertSecondButtonReturn = 1001;
inline constexpr AlertResponse kAlertThirdButtonReturn = 1002;

struct AlertSpec {
  AlertStyle style = AlertStyle::Warning;
  std::string messageText{};
  std::string informativeText{};
  std::vector<std::string> buttons{};  // in order; none gives one "OK"
};

using AlertCompletion = std::function<void(AlertResponse response)>;

// Alerts: sheets on a host window, or modal alerts of the application.
class Alerts {
 public:
  virtual ~Alerts() = default;
  // A sheet on the host window. Non-blocking: any number may be open at once; the completion
  // runs on the main loop when the user answers.
  virtual void beginSheet(const WindowRef& host, AlertSpec alert, AlertCompletion completion) = 0;
  // A modal alert of the application: returns the user's answer once it is given. Meanwhile the
  // main loop runs a modal loop (default-mode sources wait).
  virtual AlertResponse runModal(AlertSpec alert) = 0;
};

}  // namespace orvane::platform

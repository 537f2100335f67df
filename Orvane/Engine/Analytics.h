#pragma once

#include <map>
#include <string>
#include <string_view>

#include "Platform/Notifications.h"

namespace orvane {

// Property values of a usage event: texts, integers, floating-point numbers, booleans or null.
using AnalyticsProperties = std::map<std::string, platform::Value>;

// Where the engine reports usage events. The composition root connects the analytics client;
// without one (a null pointer) events are dropped.
class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void track(std::string_view event, const AnalyticsProperties& properties) = 0;
};

}  // namespace orvane

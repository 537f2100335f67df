#pragma once

#include <string_view>

#include "Orvane/Engine/Analytics.h"
#include "Tallymere/AnyCodable.h"

namespace orvane {

// The engine's usage events go to the shared analytics client. Without a configured client
// they are dropped there.
class TallymereAnalytics final : public Analytics {
 public:
  void track(std::string_view event, const AnalyticsProperties& properties) override;

  static tallymere::Properties convert(const AnalyticsProperties& properties);
};

}  // namespace orvane

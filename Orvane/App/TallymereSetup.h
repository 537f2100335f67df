#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Orvane/Engine/Analytics.h"
#include "Platform/Platform.h"
#include "Tallymere/ServiceSettings.h"

namespace orvane {

// How start-up configures the analytics client: with the project key (a setting of the user's
// settings file) and the build's service settings. Without either there is no client, and every
// usage event is dropped.
struct TallymereSetup {
  static constexpr std::string_view kProjectKeySetting = "analyticsProjectKey";
  enum class Host { linux, simulatedMac };

  std::string projectKey{};
  // Which service; nullopt: the build's settings.
  std::optional<tallymere::ServiceSettings> service{};
  // Which facts describe the device.
  Host host = Host::linux;
};

// Configures the shared analytics client and returns the sink that reaches it; null when it is
// not configured. The platform's services must outlive the client (until shutdownShared).
Analytics* configureTallymere(const platform::Platform& platform, const TallymereSetup& setup);

}  // namespace orvane

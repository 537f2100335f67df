/*
 * Configures the shared analytics client on borrowed platform services and hands back one sink for
 * the engine's events. The sink is null when the project key is empty or the client fails to
 * configure.
 */
#include "Orvane/App/TallymereSetup.h"

#include <memory>

#include "Orvane/App/TallymereAnalytics.h"
#include "Tallymere/HostInfo.h"
#include "Tallymere/Tallymere.h"

namespace orvane {

namespace {

// The platform owns its services; the client only borrows them.
template <class T>
std::shared_ptr<T> borrowed(T& service) {
  // Aliasing shared_ptr with an empty owner: it points at the service, never deletes it and has no
  // use count.
  return std::shared_ptr<T>(std::shared_ptr<void>(), &service);
}

}  // namespace

Analytics* configureTallymere(const platform::Platform& platform, const TallymereSetup& setup) {
  if (setup.projectKey.empty()) return nullptr;
  tallymere::TallymereEnvironment environment;
  environment.preferences = borrowed(platform.preferences.standard());
  environment.files = borrowed(platform.files);
  environment.clock = borrowed<const platform::Clock>(platform.clock);
  environment.mainLoop = borrowed(platform.main);
  environment.http = borrowed(platform.http);
  auto system = borrowed<const platform::SystemInfo>(platform.system);
  auto bundle = borrowed<const platform::Bundle>(platform.bundle);
  // Linux host facts for Host::linux, Mac facts for the simulated Mac; both read the same system
  // and bundle services.
  if (setup.host == TallymereSetup::Host::linux) {
    environment.host = std::make_shared<tallymere::LinuxHostInfo>(system, bundle);
  } else {
    environment.host = std::make_shared<tallymere::MacHostInfo>(system, bundle);
  }
  // Service settings in the setup override the build's own; without them only the project key is
  // passed.
  const auto client = setup.service
                          ? tallymere::Tallymere::configure(tallymere::TLMConfiguration(setup.projectKey, *setup.service),
                                                            std::move(environment))
                          : tallymere::Tallymere::configure(setup.projectKey, std::move(environment));
  if (!client) return nullptr;
  // One static sink for the whole program, so repeated successful calls return the same object.
  static TallymereAnalytics analytics;
  return &analytics;
}

}  // namespace orvane

#include "Orvane/App/OrvaneApplication.h"

#include <utility>

#include "Orvane/App/TallymereAnalytics.h"
#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Engine/OrvaneMetalView.h"
#include "Orvane/Shell/AppDelegate.h"
#include "Orvane/Shell/CustomNSApplication.h"
#include "Tallymere/Tallymere.h"

namespace orvane {

namespace {

// The engine's events go to the shared analytics client, which drops them until start-up has
// configured it.
TallymereAnalytics gTallymereSink;

}  // namespace

OrvaneApplication::OrvaneApplication(const platform::Platform& platform, ApplicationSettings settings, Options options)
    : platform_(platform),
      settings_(std::move(settings)),
      options_(options),
      launchAtLogin_(platform.loginItems, platform.preferences.standard(), platform.bundle),
      metal_(std::make_unique<OrvaneMetalView>(platform)),
      principal_(std::make_unique<CustomNSApplication>(platform)) {
  Analytics* engineAnalytics = options_.analytics != nullptr ? options_.analytics : &gTallymereSink;
  auto makeEngine = [this, engineAnalytics] {
    engine_ = OrvaneMain::create(platform_, EngineSeams{.analytics = engineAnalytics,
                                                        .launchAtLoginEnabled = [this] { return launchAtLogin_.isEnabled(); },
                                                        .report = settings_.report});
    return engine_;
  };
  auto configureAnalytics = [this]() -> Analytics* {
    if (options_.analytics != nullptr) return options_.analytics;
    Analytics* client = configureTallymere(platform_, settings_.analytics);
    configuredTallymere_ = client != nullptr;
    return client;
  };
  delegate_ = std::make_unique<AppDelegate>(platform_, AppDelegate::OrvaneMainFactory(makeEngine),
                                            ShellSeams{.orvaneMetalView = metal_.get(),
                                                       .configureAnalytics = configureAnalytics,
                                                       .hitCounterAddress = settings_.hitCounterAddress,
                                                       .screenViews = options_.screenViews});
}

OrvaneApplication::~OrvaneApplication() {
  delegate_.reset();
  engine_.reset();
  // The analytics client borrows the platform's services: it ends (its queue on disk) first.
  if (configuredTallymere_) tallymere::Tallymere::shutdownShared();
}

void OrvaneApplication::launch() {
  platform_.application.finishLaunching(*delegate_);
}

}  // namespace orvane

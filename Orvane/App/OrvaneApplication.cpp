/*
 * Builds the application's object graph over one platform. The engine and the analytics client are
 * made lazily, through lambdas handed to the delegate, which calls them during its start-up.
 * Screen models and views exist only when a screen host is given. The destructor sets the teardown
 * order explicitly.
 */
#include "Orvane/App/OrvaneApplication.h"

#include <random>
#include <utility>

#include "Orvane/App/ScreenModels.h"
#include "Orvane/App/ScreenServices.h"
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
  // The choice is made once here and captured by value in makeEngine; an injected Analytics
  // replaces the shared sink for every engine event.
  Analytics* engineAnalytics = options_.analytics != nullptr ? options_.analytics : &gTallymereSink;
  auto makeEngine = [this, engineAnalytics] {
    // Stores the engine in engine_ as well as returning it, so the screens' engine lambda,
    // engine() and the destructor all see the same instance. The launch-at-login query runs each
    // time the engine asks.
    engine_ = OrvaneMain::create(platform_, EngineSeams{.analytics = engineAnalytics,
                                                        .launchAtLoginEnabled = [this] { return launchAtLogin_.isEnabled(); },
                                                        .report = settings_.report,
                                                        .hdrGateDeadline = options_.hdrGateDeadline});
    return engine_;
  };
  auto configureAnalytics = [this]() -> Analytics* {
    if (options_.analytics != nullptr) return options_.analytics;
    // configuredTallymere_ records whether the shared client was set up, so the destructor shuts
    // it down only then; a null return leaves it false.
    Analytics* client = configureTallymere(platform_, settings_.analytics);
    configuredTallymere_ = client != nullptr;
    return client;
  };
  // Without a screen host none of the screen objects exist, and the delegate gets a null
  // screenViews.
  if (options_.screenHost != nullptr) {
    loginSwitch_ = std::make_unique<LaunchAtLoginSwitch>(launchAtLogin_);
    activation_ = std::make_unique<PlatformActivation>(platform_.application);
    // The shortcuts and engine lambdas read delegate_ and engine_ when they are called, not now.
    // Both are still null here, so a model made before the delegate and engine exist gets a null
    // registrar or engine.
    screenModels_ = std::make_unique<ScreenModels>(
        platform_, settings_,
        ScreenModels::Services{.loginItem = *loginSwitch_,
                               .activation = *activation_,
                               .shortcuts = [this]() -> ShortcutRegistrar* { return delegate_ ? &delegate_->shortcutRegistrar() : nullptr; },
                               .coin = [] {
                                 // One generator per process, seeded once from random_device; each
                                 // call is a fair draw, true with probability 0.5.
                                 static std::mt19937 engine{std::random_device{}()};
                                 return std::bernoulli_distribution(0.5)(engine);
                               },
                               .engine = [this] { return engine_; }});
    screenViews_ = std::make_unique<ApplicationScreenViews>(*screenModels_, *options_.screenHost);
  }
  // Made last, because it takes metal_, screenViews_ and the two factories above, which must
  // already exist.
  delegate_ = std::make_unique<AppDelegate>(platform_, AppDelegate::OrvaneMainFactory(makeEngine),
                                            ShellSeams{.orvaneMetalView = metal_.get(),
                                                       .configureAnalytics = configureAnalytics,
                                                       .hitCounterAddress = settings_.hitCounterAddress,
                                                       .screenViews = screenViews_.get()});
}

OrvaneApplication::~OrvaneApplication() {
  // The delegate and then the engine are released before the analytics shutdown below, so this
  // object holds neither while the client ends.
  delegate_.reset();
  engine_.reset();
  // The analytics client borrows the platform's services: it ends (its queue on disk) first.
  if (configuredTallymere_) tallymere::Tallymere::shutdownShared();
}

void OrvaneApplication::launch() {
  // The constructor always sets delegate_, so the dereference holds for the object's whole life.
  platform_.application.finishLaunching(*delegate_);
}

}  // namespace orvane

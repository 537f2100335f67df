#pragma once

#include <memory>

#include "Orvane/App/ScreenModels.h"
#include "Orvane/Shell/ShortcutRegistrar.h"
#include "Platform/Sim/SimMac.h"
#include "ScreenshotHarness.h"

namespace orvane::testing {

// The screens' models as the composition root makes them, over a simulated Mac's services
// (preferences, battery, bundle, workspace), drawn for real by the harness.
class ScreenFixture {
 public:
  struct RecordingLoginItem final : LoginItemSwitch {
    void setEnabled(bool enabled) override { calls.push_back(enabled); }
    std::vector<bool> calls;
  };
  struct RecordingActivation final : ApplicationActivation {
    void setActivationPolicy(platform::ActivationPolicy policy) override { policies.push_back(policy); }
    void activateIgnoringOtherApps() override {}
    void orderFrontFirstWindow() override {}
    std::vector<platform::ActivationPolicy> policies;
  };

  explicit ScreenFixture(ApplicationSettings settings = {})
      : settings_(std::move(settings)),
        models(mac.platform(), settings_,
               {.loginItem = loginItem,
                .activation = activation,
                .shortcuts = [this] { return &shortcuts; },
                .coin = [this] { return coin; },
                .engine = {}}),
        views(models, harness.screenViews()) {}

  // The simulated Mac first: the screens' models, kept by the harness's windows, use it to the end.
  sim::SimMac mac;
  RecordingLoginItem loginItem;
  RecordingActivation activation;
  bool coin = false;
  ShortcutRegistrar shortcuts{mac.platform().input, mac.platform().preferences.standard(),
                              ShortcutRegistrar::applicationShortcuts()};

 private:
  ApplicationSettings settings_;

 public:
  ScreenshotHarness harness;
  ScreenModels models;
  ApplicationScreenViews views;
};

}  // namespace orvane::testing

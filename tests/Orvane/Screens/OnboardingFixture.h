#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Orvane/Engine/NotificationNames.h"
#include "Orvane/Screens/EngineRequests.h"
#include "Orvane/Screens/HostingWindow.h"
#include "Platform/Sim/SimMac.h"

namespace orvane::testing {

using namespace std::chrono_literals;

// The engine as the onboarding screens see it: every call, in order.
class RecordingEngine final : public EngineRequests {
 public:
  void requestEnable(bool onboarding) override {
    calls.push_back(onboarding ? "requestEnable(true)" : "requestEnable(false)");
  }
  void registerObservers() override { calls.emplace_back("registerObservers"); }
  std::vector<std::string> calls;
};

// A portable Mac whose built-in panel is not at full brightness, a window to host the screen
// (the presenter's stand-in) and a recording engine. Time is counted from the window's opening.
// The screens write nothing to the technical log, so there is none.
class OnboardingTest : public ::testing::Test {
 protected:
  OnboardingTest() { freshMac(); }

  // A new machine for the next case of a table: panels at these brightness levels.
  void freshMac(float builtIn = 0.8f, std::optional<float> external = std::nullopt) {
    mac = std::make_unique<sim::SimMac>();
    panel = mac->addBuiltInXdr();
    panel->setBrightnessLevel(builtIn);
    if (external) mac->addProDisplayXdr()->setBrightnessLevel(*external);
    window = mac->windows().createWindow({.contentRect = {0, 0, 800, 600}});
    window->makeKeyAndOrderFront();
    engine->calls.clear();
  }

  HostingWindow hosting() const { return HostingWindow(window); }
  platform::Preferences& defaults() { return mac->preferences().standard(); }

  // Advances the clock to this time after the window opened.
  void at(std::chrono::milliseconds t) {
    const auto now = mac->loop().monotonic();
    ASSERT_GE(t, now) << "the clock only moves forward";
    mac->advance(t - now);
  }

  void postBrightness(platform::Value level) {
    mac->center().post(std::string(notification_names::regularBrightnessUpdated), {},
                       {{std::string(notification_names::brightnessKey), std::move(level)}});
  }
  void pressBrightnessKey(platform::Value direction) {
    mac->center().post(std::string(notification_names::systemBrightnessChanged), {},
                       {{std::string(notification_names::directionKey), std::move(direction)}});
  }

  std::unique_ptr<sim::SimMac> mac;
  sim::SimScreenRef panel;
  platform::WindowRef window;
  std::shared_ptr<RecordingEngine> engine = std::make_shared<RecordingEngine>();
};

}  // namespace orvane::testing

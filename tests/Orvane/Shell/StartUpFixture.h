#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "../EngineFixture.h"
#include "Orvane/Driver/LogEchoFiles.h"
#include "Orvane/Shell/AppDelegate.h"
#include "Platform/Sim/SimMac.h"

namespace orvane::testing {

// Keeps every request, traced as "http <method> <url>"; nothing goes on the wire.
class TracingHttp final : public platform::HttpClient {
 public:
  explicit TracingHttp(sim::SimTrace& trace) : trace_(trace) {}
  void send(platform::HttpRequest request, platform::HttpCompletion completion) override {
    trace_.record("http " + request.method + " " + request.url);
    requests.push_back(std::move(request));
    (void)completion;
  }
  std::vector<platform::HttpRequest> requests;

 private:
  sim::SimTrace& trace_;
};

// A portable Mac with its built-in panel (display 1) and a Pro Display XDR (display 3), booted an
// hour ago; the delegate is made when a test asks, so that the test can set the stage first.
// The engine is made at its place in start-up (traced as "test.engine"); usage events are
// recorded (and traced as "track <name>").
class StartUpTest : public ::testing::Test {
 protected:
  static constexpr const char* kHitBase = "https://hits.example.test";

  StartUpTest() {
    mac->setHttpClient(&http);
    builtIn = mac->addBuiltInXdr();
    pro = mac->addProDisplayXdr();
    bootedAgo(std::chrono::hours(1));
    mac->traceNotifications({std::string(notification_names::stopOrvane),
                             std::string(notification_names::applicationDidChangeScreenParameters)});
  }
  ~StartUpTest() override { delegate.reset(); }

  void bootedAgo(std::chrono::milliseconds uptime) { mac->system().setBootTime(mac->loop().now() - uptime); }
  platform::Preferences& defaults() { return mac->preferences().standard(); }

  AppDelegate& start() {
    delegate = std::make_unique<AppDelegate>(
        mac->platform(),
        AppDelegate::OrvaneMainFactory([this] {
          mac->trace().record("test.engine");
          engine = OrvaneMain::create(mac->platform(), EngineSeams{.analytics = &analytics});
          return engine;
        }),
        ShellSeams{.configureAnalytics = [this]() -> Analytics* { return &analytics; }, .hitCounterAddress = kHitBase});
    return *delegate;
  }
  // Start-up, then launching (will, then did finish).
  AppDelegate& startAndLaunch() {
    start();
    mac->application().finishLaunching(*delegate);
    return *delegate;
  }
  bool hasLogLine(const std::string& line) const {
    const auto lines = mac->trace().withPrefix("log " + line);
    return std::find(lines.begin(), lines.end(), "log " + line) != lines.end();
  }

  std::unique_ptr<sim::SimMac> mac = std::make_unique<sim::SimMac>();
  // Each line of the technical log takes its place among the platform calls as "log <line>".
  driver::LogEchoFiles files{mac->files(), [this](std::string_view line) { mac->trace().record("log " + std::string(line)); }};
  ScopedTechnicalLogEnvironment logEnvironment{{&files, &mac->loop()}};
  TracingHttp http{mac->trace()};
  RecordingAnalytics analytics{mac->trace()};
  sim::SimScreenRef builtIn;
  sim::SimScreenRef pro;
  std::shared_ptr<OrvaneMain> engine;
  std::unique_ptr<AppDelegate> delegate;
};

}  // namespace orvane::testing

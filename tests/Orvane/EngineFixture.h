#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Orvane/Engine/Analytics.h"
#include "Orvane/Engine/NotificationNames.h"
#include "Orvane/Engine/OrvaneMain.h"
#include "EngineUnderTest.h"
#include "SimLogFixture.h"

namespace orvane::testing {

// Records usage events, and marks each in the simulated Mac's trace so that tests can see where
// it fell among the platform calls.
class RecordingAnalytics final : public Analytics {
 public:
  explicit RecordingAnalytics(sim::SimTrace& trace) : trace_(trace) {}
  void track(std::string_view event, const AnalyticsProperties& properties) override {
    events.emplace_back(event);
    lastProperties = properties;
    trace_.record("track " + std::string(event));
  }
  std::vector<std::string> events;
  AnalyticsProperties lastProperties;

 private:
  sim::SimTrace& trace_;
};

// A portable Mac with its built-in XDR panel (display 1) and a Pro Display XDR (display 3), and a
// fresh engine over it. Every "orvaneStatusUpdated" is traced and the state it announced kept.
class EngineTest : public SimLogTest {
 protected:
  EngineTest() {
    builtIn = mac->addBuiltInXdr();
    pro = mac->addProDisplayXdr();
    mac->traceNotifications({std::string(notification_names::orvaneStatusUpdated)});
    engine = EngineUnderTest::create(mac->platform(), EngineSeams{.analytics = &analytics});
    statusObservation = mac->center().addObserver(notification_names::orvaneStatusUpdated,
                                                  [this](const platform::Notification&) {
                                                    if (engine) posted.push_back(engine->orvaneState());
                                                  });
  }
  ~EngineTest() override { statusObservation.reset(); }

  void post(std::string_view name) { mac->center().post(std::string(name), std::string("Object")); }
  // What the application's delegate does with the platform's screen change: the request, then
  // the direct brightness pass.
  platform::Observation relayScreenChanges() {
    return mac->displays().observeScreenParameters([this](const platform::ScreenParametersChange&) {
      mac->center().post(std::string(notification_names::applicationDidChangeScreenParameters));
      engine->handleBrightnessChange();
    });
  }
  void lockScreen() {
    mac->lock();
    mac->runReady();
  }

  // The log's lines without their timestamps, whenever they were written.
  std::vector<std::string> untimedLogLines() const {
    static constexpr std::size_t kStampLength = std::string_view("2025-03-01 14:07:09.512 ").size();
    std::vector<std::string> lines = logLines();
    for (auto& line : lines) {
      if (line.size() >= kStampLength && line[4] == '-' && line[10] == ' ' && line[23] == ' ') {
        line.erase(0, kStampLength);
      }
    }
    return lines;
  }

  // Lines of the log that start with the prefix.
  std::vector<std::string> linesStartingWith(std::string_view prefix) const {
    std::vector<std::string> out;
    for (auto& line : untimedLogLines()) {
      if (line.starts_with(prefix)) out.push_back(line);
    }
    return out;
  }
  bool logHas(std::string_view line) const {
    auto lines = untimedLogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  // Live windows whose identifier starts with the prefix.
  std::vector<sim::SimWindowRef> liveWindows(std::string_view prefix) const {
    std::vector<sim::SimWindowRef> out;
    for (auto& w : mac->windows().liveWindows()) {
      if (w->identifier().starts_with(prefix)) out.push_back(w);
    }
    return out;
  }

  // Enables and lets every taken display's gate see its EDR rise and hold, as a user's display
  // does: each is lifted 2.5 s after the enable.
  void boostThroughTheGates() {
    engine->requestEnable();
    mac->advance(std::chrono::seconds(3));
    ASSERT_EQ(engine->orvaneState(), OrvaneState::on);
    ASSERT_TRUE(engine->hdrGate().pending().empty());
  }
  // Every pending gate of the current enable reports its display ready at once, for tests about
  // the engine's own bookkeeping (the tables stay as they are).
  void markPendingReady() {
    const auto pending = engine->hdrGate().pending();
    for (auto id : pending) engine->markHDRDisplayReady(id, engine->hdrGate().generation());
  }
  // The display shows its colour profile's tables, nothing of a boost.
  static bool neutral(const sim::SimScreenRef& screen) {
    return screen->currentTables() == screen->profileTables();
  }

  std::int64_t storedScreenCount() {
    return mac->preferences().standard().integer("numberOfScreensAvailable");
  }

  sim::SimScreenRef builtIn;
  sim::SimScreenRef pro;
  RecordingAnalytics analytics{mac->trace()};
  std::shared_ptr<EngineUnderTest> engine;
  std::vector<OrvaneState> posted;
  platform::Observation statusObservation;
};

}  // namespace orvane::testing

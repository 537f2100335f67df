#include "Orvane/Engine/HdrGate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using platform::Ticks;
using Reading = HdrGate::Reading;

// The readings of one display's gate, started at 0, against the window they leave behind.
TEST(HdrGateTest, ReadingsOpenKeepAndEmptyTheStabilityWindow) {
  struct Step {
    Ticks at;
    double edr;
    Reading reading;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::optional<HdrGate::EdrStable> window;  // after the last step
  };
  const Case cases[] = {
      {"at the threshold nothing is lifted", {{0ms, 1.0, Reading::notLifted}, {250ms, 1.05, Reading::notLifted}},
       std::nullopt},
      {"a hair above opens a window", {{0ms, 1.0501, Reading::windowOpened}}, HdrGate::EdrStable{1.0501, 0ms}},
      {"steady from the first poll at least 2 s into the window",
       {{250ms, 1.5, Reading::windowOpened},
        {2249ms, 1.5, Reading::holding},
        {2250ms, 1.5, Reading::steady},
        {2500ms, 1.5, Reading::steady}},
       HdrGate::EdrStable{1.5, 250ms}},
      {"moves of exactly 0.05 either way keep the window",
       {{0ms, 1.5, Reading::windowOpened}, {900ms, 1.55, Reading::holding}, {1000ms, 1.45, Reading::holding},
        {2000ms, 1.45, Reading::steady}},
       HdrGate::EdrStable{1.5, 0ms}},
      {"0.0501 away opens a new window",
       {{0ms, 1.5, Reading::windowOpened}, {900ms, 1.5501, Reading::windowOpened}, {2000ms, 1.5501, Reading::holding}},
       HdrGate::EdrStable{1.5501, 900ms}},
      {"measured against the window's first value, not the last reading",
       {{0ms, 1.5, Reading::windowOpened}, {400ms, 1.54, Reading::holding}, {900ms, 1.58, Reading::windowOpened}},
       HdrGate::EdrStable{1.58, 900ms}},
      {"falling to the threshold empties the window",
       {{0ms, 1.5, Reading::windowOpened}, {1900ms, 1.05, Reading::notLifted}, {2000ms, 1.5, Reading::windowOpened}},
       HdrGate::EdrStable{1.5, 2000ms}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HdrGate gate;
    gate.start(7, 0ms);
    for (const auto& step : c.steps) {
      SCOPED_TRACE(step.at.count());
      EXPECT_EQ(gate.observe(7, step.edr, step.at), step.reading);
    }
    const auto window = gate.stableSince().find(7);
    EXPECT_EQ(window != gate.stableSince().end() ? std::optional(window->second) : std::nullopt, c.window);
  }
}

TEST(HdrGateTest, DisplaysMoveFromPendingToReadyOnlyInTheirOwnGeneration) {
  HdrGate gate;
  const auto first = gate.generation();
  EXPECT_EQ(gate.start(1, 3s), 15s);
  EXPECT_EQ(HdrGate(1h).start(1, 3s), 1h + 3s);  // a deadline of the builder's choosing
  gate.start(3, 3s);
  gate.observe(1, 2.0, 3s);
  EXPECT_TRUE(gate.isPending(1, first));
  EXPECT_FALSE(gate.allEnded(first));

  EXPECT_FALSE(gate.markReady(5, first));  // never started
  EXPECT_TRUE(gate.markReady(1, first));
  EXPECT_FALSE(gate.markReady(1, first));  // no longer pending
  EXPECT_EQ(gate.pending(), (std::set<platform::DisplayId>{3}));
  EXPECT_EQ(gate.ready(), (std::set<platform::DisplayId>{1}));
  EXPECT_FALSE(gate.stableSince().contains(1));

  // A new enable voids the earlier one: its gates cannot mark anything any more.
  gate.reset();
  const auto second = gate.generation();
  EXPECT_NE(second, first);
  EXPECT_FALSE(gate.isCurrent(first));
  EXPECT_TRUE(gate.pending().empty());
  EXPECT_TRUE(gate.ready().empty());
  gate.start(3, 20s);
  EXPECT_FALSE(gate.isPending(3, first));
  EXPECT_FALSE(gate.markReady(3, first));
  EXPECT_TRUE(gate.isPending(3, second));
  EXPECT_FALSE(gate.allEnded(first));  // nor can it settle the new one
  EXPECT_TRUE(gate.markReady(3, second));
  EXPECT_TRUE(gate.allEnded(second));
}

TEST(HdrGateTest, GatesEndEachInTheirOwnWay) {
  HdrGate gate;
  const auto generation = gate.generation();
  for (platform::DisplayId id : {1, 2, 3}) {
    gate.start(id, 0ms);
    gate.observe(id, 1.5, 0ms);
  }

  // Gone or deselected: forgotten, window and all.
  gate.drop(1);
  EXPECT_FALSE(gate.isPending(1, generation));
  EXPECT_FALSE(gate.stableSince().contains(1));

  // Timed out: no longer waiting, but its window stays until the next enable.
  gate.giveUp(2);
  EXPECT_FALSE(gate.isPending(2, generation));
  EXPECT_TRUE(gate.stableSince().contains(2));

  // Drifted after it was ready: pending again with a fresh window and deadline.
  ASSERT_TRUE(gate.markReady(3, generation));
  EXPECT_TRUE(gate.allEnded(generation));
  gate.observe(3, 1.5, 4s);
  EXPECT_EQ(gate.start(3, 5s), 17s);
  EXPECT_TRUE(gate.isPending(3, generation));
  EXPECT_FALSE(gate.ready().contains(3));
  EXPECT_FALSE(gate.stableSince().contains(3));
  EXPECT_EQ(gate.observe(3, 1.5, 5s), Reading::windowOpened);

  gate.reset();
  EXPECT_TRUE(gate.stableSince().empty());
}

}  // namespace
}  // namespace orvane

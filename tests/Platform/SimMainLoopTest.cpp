#include "Platform/Sim/SimMainLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using orvane::platform::RunLoopMode;
using orvane::platform::Timer;
using orvane::sim::SimMainLoop;

namespace {

TEST(SimMainLoop, RunsDueWorkInDueOrderFifoAtEqualTimesIncludingWorkScheduledWhileAdvancing) {
  SimMainLoop loop;
  std::vector<std::string> ran;
  loop.postAfter(2s, [&] { ran.push_back("b@2"); });
  loop.postAfter(1s, [&] {
    ran.push_back("a@1");
    loop.postAfter(1s, [&] { ran.push_back("d@2 (scheduled at 1)"); });
    loop.post([&] { ran.push_back("a2@1 (posted)"); });
  });
  loop.postAfter(2s, [&] { ran.push_back("c@2"); });
  loop.postAfter(3s, [&] { ran.push_back("late"); });

  loop.advance(2s);
  EXPECT_EQ(ran, (std::vector<std::string>{"a@1", "a2@1 (posted)", "b@2", "c@2", "d@2 (scheduled at 1)"}));
  EXPECT_EQ(loop.monotonic(), 2s);
}

TEST(SimMainLoop, TaskSeesItsOwnDueTimeAsNow) {
  SimMainLoop loop;
  orvane::platform::Ticks seen{};
  loop.postAfter(250ms, [&] { seen = loop.monotonic(); });
  loop.advance(10s);
  EXPECT_EQ(seen, 250ms);
  EXPECT_EQ(loop.monotonic(), 10s);
}

TEST(SimMainLoop, WallClockStartsAtFixedDateAndFormatsLocalTime) {
  SimMainLoop loop;
  auto t = loop.localTime(loop.now());
  EXPECT_EQ(t.year, 2025);
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.hour, 14);
  EXPECT_EQ(t.minute, 7);
  EXPECT_EQ(t.second, 9);
  EXPECT_EQ(t.millisecond, 512);
  loop.advance(10h + 999ms);
  t = loop.localTime(loop.now());
  EXPECT_EQ(t.day, 2);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.second, 10);
  EXPECT_EQ(t.millisecond, 511);

  SimMainLoop east(SimMainLoop::kDefaultStartUnixMillis, 3600);
  EXPECT_EQ(east.localTime(east.now()).hour, 15);
}

TEST(SimMainLoop, RepeatingTimerFiresEveryIntervalAndStopsWhenInvalidatedInItsCallback) {
  SimMainLoop loop;
  std::vector<orvane::platform::Ticks> fires;
  int afterInvalidate = 0;
  auto timer = loop.scheduleRepeating(1s, RunLoopMode::Default, [&](Timer& t) {
    fires.push_back(loop.monotonic());
    if (fires.size() == 3) {
      t.invalidate();
      ++afterInvalidate;  // the rest of the callback still runs
    }
  });
  EXPECT_EQ(loop.liveTimerCount(), 1u);
  loop.advance(10s);
  EXPECT_EQ(fires, (std::vector<orvane::platform::Ticks>{1s, 2s, 3s}));
  EXPECT_EQ(afterInvalidate, 1);
  EXPECT_FALSE(timer->isValid());
  EXPECT_EQ(loop.liveTimerCount(), 0u);
}

TEST(SimMainLoop, TrackingHoldsDefaultModeSourcesButNotCommonModeOrPostedWork) {
  SimMainLoop loop;
  std::vector<std::string> ran;
  auto fade = [&] { ran.push_back("perform"); };
  loop.scheduleRepeating(1s, RunLoopMode::Default, [&](Timer&) { ran.push_back("default-timer"); });
  loop.scheduleRepeating(1s, RunLoopMode::Common, [&](Timer&) { ran.push_back("common-timer"); });
  loop.performAfter(&loop, "fade", 500ms, fade);
  loop.postAfter(1500ms, [&] { ran.push_back("dispatch"); });

  loop.setTracking(true);
  loop.advance(2500ms);
  EXPECT_EQ(ran, (std::vector<std::string>{"common-timer", "dispatch", "common-timer"}));

  ran.clear();
  loop.setTracking(false);
  loop.runReady();
  // Held sources run late in due order; the timer fires once, not once per missed interval.
  EXPECT_EQ(ran, (std::vector<std::string>{"perform", "default-timer"}));

  ran.clear();
  loop.advance(500ms);  // back on the schedule: next fire at 3 s
  EXPECT_EQ(ran, (std::vector<std::string>{"common-timer", "default-timer"}));
}

TEST(SimMainLoop, DelayedPerformIsCancelledByTargetAndKey) {
  SimMainLoop loop;
  int a = 0, b = 0, other = 0;
  int target = 0, otherTarget = 0;
  loop.performAfter(&target, "fade", 1s, [&] { ++a; });
  loop.performAfter(&target, "other", 1s, [&] { ++b; });
  loop.performAfter(&otherTarget, "fade", 1s, [&] { ++other; });
  EXPECT_EQ(loop.pendingPerformCount(), 3u);
  loop.cancelPerforms(&target, "fade");
  loop.advance(2s);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(other, 1);
  EXPECT_EQ(loop.pendingPerformCount(), 0u);
}

TEST(SimMainLoop, RunUntilWaitsForWorkPostedFromAnotherThread) {
  SimMainLoop loop;
  bool done = false;
  bool ranOnMain = false;
  std::thread worker([&] {
    std::this_thread::sleep_for(20ms);
    loop.post([&] {
      ranOnMain = loop.isMainThread();
      done = true;
    });
  });
  EXPECT_TRUE(loop.runUntil([&] { return done; }, 5000ms));
  worker.join();
  EXPECT_TRUE(ranOnMain);
  EXPECT_EQ(loop.monotonic(), 0s);  // real-time waiting never moves virtual time

  EXPECT_FALSE(loop.runUntil([] { return false; }, 10ms));
}

}  // namespace

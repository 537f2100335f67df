/*
 * Tests what only the simulated main loop offers. Virtual time moves only through advance. The
 * wall clock starts at a fixed time, with a settable offset for local time. Counters track pending
 * performs, live timers and pending tasks. runUntil waits in real time for work posted from
 * another thread.
 */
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

TEST(SimMainLoop, TaskSeesItsOwnDueTimeAsNow) {
  SimMainLoop loop;
  orvane::platform::Ticks seen{};
  // advance runs the task when virtual time reaches 250 ms, and monotonic reads that due time
  // inside it, then 10 s after the advance.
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
  // 14:07:09.512 plus 10 h and 999 ms is 00:07:10.511 on the next day.
  loop.advance(10h + 999ms);
  t = loop.localTime(loop.now());
  EXPECT_EQ(t.day, 2);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.second, 10);
  EXPECT_EQ(t.millisecond, 511);

  // The second argument is an offset in seconds: 3600 moves the local hour from 14 to 15.
  SimMainLoop east(SimMainLoop::kDefaultStartUnixMillis, 3600);
  EXPECT_EQ(east.localTime(east.now()).hour, 15);
}

// The order, timer, tracking and perform rules every loop keeps are in the main-loop contract
// (MainLoopContractTest.cpp); here what only the simulated loop has.

TEST(SimMainLoop, LeakCountersFollowTimersPerformsAndTasks) {
  SimMainLoop loop;
  int target = 0;
  loop.performAfter(&target, "fade", 1s, [] {});
  loop.performAfter(&target, "other", 1s, [] {});
  // The timer invalidates itself on its first fire, so none is live after advance.
  auto timer = loop.scheduleRepeating(1s, RunLoopMode::Default, [](Timer& t) { t.invalidate(); });
  std::thread([&] { loop.post([] {}); }).join();
  EXPECT_EQ(loop.pendingPerformCount(), 2u);
  EXPECT_EQ(loop.liveTimerCount(), 1u);
  EXPECT_EQ(loop.pendingTaskCount(), 4u) << "two performs, the timer's fire, the posted task";
  // Only the perform named fade is removed; the other one for the same target stays.
  loop.cancelPerforms(&target, "fade");
  EXPECT_EQ(loop.pendingPerformCount(), 1u);
  loop.advance(2s);
  EXPECT_EQ(loop.pendingPerformCount(), 0u);
  EXPECT_EQ(loop.liveTimerCount(), 0u);
  EXPECT_EQ(loop.pendingTaskCount(), 0u);
}

TEST(SimMainLoop, RunUntilWaitsForWorkPostedFromAnotherThread) {
  SimMainLoop loop;
  bool done = false;
  bool ranOnMain = false;
  std::thread worker([&] {
    std::this_thread::sleep_for(20ms);  // likely waiting by then; the test holds either way
    loop.post([&] {
      ranOnMain = loop.isMainThread();
      done = true;
    });
  });
  EXPECT_TRUE(loop.runUntil([&] { return done; }, 60s));  // the limit only bounds a hang
  worker.join();
  EXPECT_TRUE(ranOnMain);
  EXPECT_EQ(loop.monotonic(), 0s);  // real-time waiting never moves virtual time

  EXPECT_FALSE(loop.runUntil([] { return false; }, 10ms));
}

}  // namespace

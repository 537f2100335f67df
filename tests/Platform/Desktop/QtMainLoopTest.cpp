#include "Platform/Desktop/QtMainLoop.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "DesktopTestSupport.h"

using namespace std::chrono_literals;
using orvane::platform::RunLoopMode;
using orvane::platform::Timer;
using orvane::platform::desktop::QtMainLoop;
using orvane::testing::spinFor;
using orvane::testing::spinUntil;

namespace {

TEST(QtMainLoop, RunsDueWorkInDueOrderFifoAtEqualTimesIncludingWorkScheduledWhileRunning) {
  QtMainLoop loop;
  std::vector<std::string> ran;
  loop.postAfter(60ms, [&] { ran.push_back("b@60"); });
  loop.postAfter(30ms, [&] {
    ran.push_back("a@30");
    loop.postAfter(30ms, [&] { ran.push_back("d@60 (scheduled at 30)"); });
    loop.post([&] { ran.push_back("a2@30 (posted)"); });
  });
  loop.postAfter(60ms, [&] { ran.push_back("c@60"); });
  loop.post([&] { ran.push_back("now"); });
  ASSERT_TRUE(spinUntil([&] { return ran.size() == 6; }));
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "a@30", "a2@30 (posted)", "b@60", "c@60",
                                           "d@60 (scheduled at 30)"}));
  EXPECT_EQ(loop.pendingTaskCount(), 0u);
}

TEST(QtMainLoop, DelayedWorkWaitsItsDelayAndEarlierWorkScheduledLaterStillRunsFirst) {
  QtMainLoop loop;
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::pair<std::string, std::chrono::steady_clock::duration>> ran;
  auto record = [&](std::string name) { ran.emplace_back(std::move(name), std::chrono::steady_clock::now() - start); };
  loop.postAfter(10s, [&] { record("far"); });
  // The timer was armed for ten seconds; new earlier work re-arms it.
  loop.postAfter(40ms, [&] { record("soon"); });
  ASSERT_TRUE(spinUntil([&] { return !ran.empty(); }, 3s));
  EXPECT_EQ(ran[0].first, "soon");
  EXPECT_GE(ran[0].second, 40ms);
  EXPECT_EQ(loop.pendingTaskCount(), 1u);
}

TEST(QtMainLoop, RepeatingTimerFiresEveryIntervalUntilInvalidatedInItsCallback) {
  QtMainLoop loop;
  std::vector<std::chrono::steady_clock::time_point> fires;
  int afterInvalidate = 0;
  const auto start = std::chrono::steady_clock::now();
  auto timer = loop.scheduleRepeating(15ms, RunLoopMode::Default, [&](Timer& t) {
    fires.push_back(std::chrono::steady_clock::now());
    if (fires.size() == 3) {
      t.invalidate();
      ++afterInvalidate;
    }
  });
  ASSERT_TRUE(spinUntil([&] { return fires.size() == 3; }));
  spinFor(60ms);
  ASSERT_EQ(fires.size(), 3u);
  EXPECT_EQ(afterInvalidate, 1);
  EXPECT_GE(fires[0] - start, 15ms);
  EXPECT_GE(fires[2] - start, 45ms);
  EXPECT_FALSE(timer->isValid());
  EXPECT_EQ(loop.liveTimerCount(), 0u);
  EXPECT_EQ(loop.pendingTaskCount(), 0u);
}

TEST(QtMainLoop, WorkPostedFromOtherThreadsRunsOnTheMainThreadInEachThreadsOrder) {
  QtMainLoop loop;
  constexpr int kThreads = 4;
  constexpr int kPosts = 200;
  std::map<int, std::vector<int>> seen;
  std::atomic<int> offMain{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < kPosts; ++i) {
        loop.post([&, t, i] {
          if (!loop.isMainThread()) ++offMain;
          seen[t].push_back(i);
        });
      }
    });
  }
  const bool done = spinUntil([&] {
    std::size_t total = 0;
    for (const auto& [t, list] : seen) total += list.size();
    return total == kThreads * kPosts;
  });
  for (auto& w : workers) w.join();
  ASSERT_TRUE(done);
  EXPECT_EQ(offMain.load(), 0);
  for (const auto& [t, list] : seen) {
    ASSERT_EQ(list.size(), static_cast<std::size_t>(kPosts));
    for (int i = 0; i < kPosts; ++i) EXPECT_EQ(list[static_cast<std::size_t>(i)], i);
  }
}

TEST(QtMainLoop, TrackingHoldsDefaultModeSourcesButNotCommonModeOrPostedWork) {
  QtMainLoop loop;
  std::vector<std::string> ran;
  int target = 0;
  auto defaultTimer = loop.scheduleRepeating(20ms, RunLoopMode::Default, [&](Timer&) { ran.push_back("default-timer"); });
  auto commonTimer = loop.scheduleRepeating(20ms, RunLoopMode::Common, [&](Timer& t) {
    ran.push_back("common-timer");
    t.invalidate();
  });
  loop.performAfter(&target, "fade", 10ms, [&] { ran.push_back("perform"); });
  loop.postAfter(30ms, [&] { ran.push_back("dispatch"); });

  loop.setTracking(true);
  spinFor(80ms);
  EXPECT_EQ(ran, (std::vector<std::string>{"common-timer", "dispatch"}));

  ran.clear();
  loop.setTracking(false);
  ASSERT_TRUE(spinUntil([&] { return ran.size() >= 2; }));
  // Held sources run late in due order; the timer fires once, not once per missed interval.
  EXPECT_EQ(ran[0], "perform");
  EXPECT_EQ(ran[1], "default-timer");
  defaultTimer->invalidate();
}

TEST(QtMainLoop, KeepsRunningInsideANestedEventLoop) {
  // A menu or a modal dialog runs its own event loop from inside a task.
  QtMainLoop loop;
  std::vector<std::string> ran;
  loop.post([&] {
    ran.push_back("task opens a nested loop");
    QEventLoop nested;
    loop.postAfter(10ms, [&] { ran.push_back("delayed work inside"); });
    std::thread worker([&] { loop.post([&] { ran.push_back("posted from a thread inside"); }); });
    worker.join();
    QTimer::singleShot(80, &nested, &QEventLoop::quit);
    nested.exec();
    ran.push_back("nested loop ended");
  });
  ASSERT_TRUE(spinUntil([&] { return ran.size() == 4; }));
  EXPECT_EQ(ran.front(), "task opens a nested loop");
  EXPECT_EQ(ran.back(), "nested loop ended");
}

TEST(QtMainLoop, WorkLeftWhenTheLoopDiesNeverRuns) {
  int ran = 0;
  {
    QtMainLoop loop;
    loop.post([&] { ++ran; });
    loop.postAfter(5ms, [&] { ++ran; });
    std::thread([&] { loop.post([&] { ++ran; }); }).join();
  }
  spinFor(30ms);
  EXPECT_EQ(ran, 0);
}

}  // namespace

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

// The loop's ordering, timers, threads and tracking are the main-loop contract's
// (QtMainLoopContractTest.cpp); these are the Qt loop's own cases.
namespace {

TEST(QtMainLoop, DelayedWorkWaitsItsDelayAndEarlierWorkScheduledLaterStillRunsFirst) {
  QtMainLoop loop;
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::pair<std::string, std::chrono::steady_clock::duration>> ran;
  auto record = [&](std::string name) { ran.emplace_back(std::move(name), std::chrono::steady_clock::now() - start); };
  loop.postAfter(std::chrono::hours(1), [&] { record("far"); });
  // The timer was armed for an hour; new earlier work re-arms it (without, the wait below would
  // end only at its limit, which bounds a hang).
  loop.postAfter(40ms, [&] { record("soon"); });
  ASSERT_TRUE(spinUntil([&] { return !ran.empty(); }));
  EXPECT_EQ(ran[0].first, "soon");
  EXPECT_GE(ran[0].second, 40ms);
  EXPECT_EQ(loop.pendingTaskCount(), 1u);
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
    // The nested loop ends once both ran inside it; the limit only bounds a hang (work held
    // until the task ends would run after "nested loop ended").
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &nested, [&] {
      if (ran.size() == 3) nested.quit();
    });
    check.start(2);
    QTimer::singleShot(60'000, &nested, &QEventLoop::quit);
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

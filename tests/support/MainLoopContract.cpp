#include "support/MainLoopContract.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace orvane::testing {
namespace {

using platform::RunLoopMode;
using platform::Ticks;
using platform::Timer;

// Due work never runs early; on a virtual clock it runs exactly on time.
void expectRanAt(const MainLoopHarness& h, Ticks actual, Ticks due) {
  if (h.exactTime()) {
    EXPECT_EQ(actual, due);
  } else {
    EXPECT_GE(actual, due);
  }
}

void dueOrderFifoAmongEqualTimes(MainLoopHarness& h) {
  auto& loop = h.loop();
  const Ticks u = h.unit();
  std::vector<std::string> ran;
  loop.postAfter(2 * u, [&] { ran.push_back("b@2"); });
  loop.postAfter(2 * u, [&] { ran.push_back("c@2"); });
  loop.postAfter(u, [&] {
    ran.push_back("a@1");
    loop.postAfter(u, [&] { ran.push_back("d@2 (scheduled at 1)"); });
    loop.post([&] { ran.push_back("a2@1 (posted while running)"); });
  });
  loop.postAfter(-u, [&] { ran.push_back("now (negative delay)"); });
  loop.post([&] { ran.push_back("now (posted)"); });
  loop.postAfter(10 * u, [&] { ran.push_back("not yet"); });

  h.runFor(3 * u);
  EXPECT_EQ(ran,
            (std::vector<std::string>{"now (negative delay)", "now (posted)", "a@1",
                                      "a2@1 (posted while running)", "b@2", "c@2", "d@2 (scheduled at 1)"}));
}

void delayedWorkSeesItsDueTime(MainLoopHarness& h) {
  const Ticks u = h.unit();
  const Ticks start = h.now();
  Ticks seen{};
  h.loop().postAfter(u, [&] { seen = h.now(); });
  h.runFor(2 * u);
  expectRanAt(h, seen, start + u);
}

void repeatingTimerStopsWhenInvalidatedInItsCallback(MainLoopHarness& h) {
  auto& loop = h.loop();
  const Ticks u = h.unit();
  const Ticks start = h.now();
  std::vector<Ticks> fires;
  int afterInvalidate = 0;
  auto timer = loop.scheduleRepeating(u, RunLoopMode::Default, [&](Timer& t) {
    fires.push_back(h.now());
    if (fires.size() == 3) {
      t.invalidate();
      ++afterInvalidate;  // the rest of the callback still runs
    }
  });
  // A busy real clock may make a fire late (and a late fire is not repeated): wait for three.
  ASSERT_TRUE(h.runUntil([&] { return fires.size() == 3; }, std::chrono::seconds(10)));
  h.runFor(3 * u);
  ASSERT_EQ(fires.size(), 3u);
  for (std::size_t i = 0; i < fires.size(); ++i)
    expectRanAt(h, fires[i], start + static_cast<int>(i + 1) * u);
  EXPECT_EQ(afterInvalidate, 1);
  EXPECT_FALSE(timer->isValid());
}

// Tracking holds timers and delayed performs of the default mode; common-mode timers and
// dispatched work go on. Released, the held sources run in due order, a held timer fires once
// (not once per missed interval) and then keeps to its schedule.
void trackingHoldsDefaultModeSources(MainLoopHarness& h) {
  auto& loop = h.loop();
  const Ticks u = h.unit();
  const Ticks start = h.now();
  std::vector<std::string> ran;
  std::vector<Ticks> defaultFires;
  int commonFires = 0;
  auto defaultTimer = loop.scheduleRepeating(u, RunLoopMode::Default, [&](Timer&) {
    ran.push_back("default-timer");
    defaultFires.push_back(h.now());
  });
  auto commonTimer = loop.scheduleRepeating(u, RunLoopMode::Common, [&](Timer&) { ++commonFires; });
  loop.performAfter(&ran, "fade", u / 2, [&] { ran.push_back("perform"); });
  loop.postAfter(u + u / 2, [&] { ran.push_back("dispatch"); });

  loop.setTracking(true);
  EXPECT_TRUE(loop.isTracking());
  h.runFor(3 * u + u / 2);
  EXPECT_EQ(ran, (std::vector<std::string>{"dispatch"}));
  EXPECT_GE(commonFires, 1);

  ran.clear();
  loop.setTracking(false);
  loop.post([&] { ran.push_back("posted at release"); });
  h.runFor(Ticks{0});
  EXPECT_EQ(ran, (std::vector<std::string>{"perform", "default-timer", "posted at release"}));

  h.runFor(u);  // back on the schedule: the next fire at 4 units, never earlier
  ASSERT_GE(defaultFires.size(), 2u);
  EXPECT_GE(defaultFires[1], start + 4 * u);
  if (h.exactTime()) {
    EXPECT_EQ(defaultFires[1], start + 4 * u);
  }
  defaultTimer->invalidate();
  commonTimer->invalidate();
}

void performsAreCancelledByTargetAndKey(MainLoopHarness& h) {
  auto& loop = h.loop();
  const Ticks u = h.unit();
  int a = 0, b = 0, other = 0;
  int target = 0, otherTarget = 0;
  loop.performAfter(&target, "fade", u, [&] { ++a; });
  loop.performAfter(&target, "other", u, [&] { ++b; });
  loop.performAfter(&otherTarget, "fade", u, [&] { ++other; });
  loop.cancelPerforms(&target, "fade");
  h.runFor(2 * u);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(other, 1);
}

void workFromOtherThreadsRunsOnTheMainLoopInOrder(MainLoopHarness& h) {
  auto& loop = h.loop();
  constexpr int kTasks = 200;
  std::vector<int> ran;
  bool allOnMain = true;
  std::thread worker([&] {
    for (int i = 0; i < kTasks; ++i) {
      loop.post([&, i] {
        allOnMain = allOnMain && loop.isMainThread();
        ran.push_back(i);
      });
    }
  });
  const bool done = h.runUntil([&] { return ran.size() == kTasks; }, std::chrono::seconds(10));
  worker.join();
  ASSERT_TRUE(done);
  for (int i = 0; i < kTasks; ++i) ASSERT_EQ(ran[static_cast<std::size_t>(i)], i);
  EXPECT_TRUE(allOnMain);
}

// The wake hook is how an event-loop backend learns that it may have to wake earlier than it
// planned. It must come when work arrives from another thread, when new work becomes the earliest
// runnable item, and when tracking ends.
void wakesWhenWorkMayBeDueEarlier(MainLoopHarness& h) {
  auto& loop = h.loop();
  const Ticks u = h.unit();
  int ran = 0;
  auto count = [&] { ++ran; };

  std::size_t before = h.wakeCount();
  loop.postAfter(4 * u, count);
  EXPECT_GT(h.wakeCount(), before) << "the first work of an idle loop";

  before = h.wakeCount();
  loop.postAfter(2 * u, count);
  EXPECT_GT(h.wakeCount(), before) << "new work due before the earliest";

  before = h.wakeCount();
  loop.performAfter(&ran, "k", u, count);
  EXPECT_GT(h.wakeCount(), before) << "a delayed perform due before the earliest";

  before = h.wakeCount();
  loop.scheduleRepeating(u / 2, RunLoopMode::Common, [](Timer& t) { t.invalidate(); });
  EXPECT_GT(h.wakeCount(), before) << "a timer due before the earliest";

  before = h.wakeCount();
  std::thread([&] { loop.post(count); }).join();
  EXPECT_GT(h.wakeCount(), before) << "work posted from another thread";

  loop.setTracking(true);
  loop.performAfter(&ran, "held", Ticks{0}, count);
  before = h.wakeCount();
  loop.setTracking(false);
  EXPECT_GT(h.wakeCount(), before) << "tracking ended";

  h.runFor(5 * u);
  EXPECT_EQ(ran, 5);
}

}  // namespace

const std::vector<MainLoopContractCase>& mainLoopContractCases() {
  static const std::vector<MainLoopContractCase> cases = {
      {"DueOrderFifoAmongEqualTimes", dueOrderFifoAmongEqualTimes},
      {"DelayedWorkSeesItsDueTime", delayedWorkSeesItsDueTime},
      {"RepeatingTimerStopsWhenInvalidatedInItsCallback", repeatingTimerStopsWhenInvalidatedInItsCallback},
      {"TrackingHoldsDefaultModeSources", trackingHoldsDefaultModeSources},
      {"PerformsAreCancelledByTargetAndKey", performsAreCancelledByTargetAndKey},
      {"WorkFromOtherThreadsRunsOnTheMainLoopInOrder", workFromOtherThreadsRunsOnTheMainLoopInOrder},
      {"WakesWhenWorkMayBeDueEarlier", wakesWhenWorkMayBeDueEarlier},
  };
  return cases;
}

TEST_P(MainLoopContract, Holds) {
  auto harness = GetParam().factory();
  GetParam().contractCase.run(*harness);
}

}  // namespace orvane::testing

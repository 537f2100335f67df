#include "support/MainLoopContract.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <string>
#include <thread>
#include <vector>

namespace orvane::testing {
namespace {

using platform::RunLoopMode;
using platform::Task;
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

// Tasks scheduled through the loop, each with what the test can know of its due time: the loop's
// clock read just before and just after the call that scheduled it, plus its delay. On a virtual
// clock the two are one moment. On a real one the call itself takes time, and a task that runs
// late makes later due times already due, so an order across due times that the clock did not
// tell apart is a race, never a promise.
class DueLog {
 public:
  explicit DueLog(MainLoopHarness& h) : h_(h) {}

  // Schedules the task `name` through `schedule` (which hands the task to the loop), due `delay`
  // after the call. When it runs, the log notes it, then `then` runs.
  void add(std::string name, Ticks delay, const std::function<void(Task)>& schedule, Task then = {}) {
    delay = std::max(delay, Ticks{0});
    const std::size_t index = entries_.size();
    entries_.push_back({std::move(name), h_.now() + delay, {}, {}});
    schedule([this, index, then = std::move(then)] {
      ranOrder_.push_back(index);
      entries_[index].ranAt.push_back(h_.now());
      if (then) then();
    });
    entries_[index].latestDue = h_.now() + delay;
  }

  // The names in the order their tasks ran (a repeating timer's once a fire).
  std::vector<std::string> ran() const {
    std::vector<std::string> names;
    for (const auto index : ranOrder_) names.push_back(entries_[index].name);
    return names;
  }
  std::size_t runs(const std::string& name) const { return entry(name).ranAt.size(); }

  // What holds on any clock: no task ran before its due time, and the loop ran them in due order,
  // FIFO among equal times. For two tasks x and y, x was surely due first when its latest due
  // time is before y's earliest, or no later and x was scheduled first (equal times run FIFO, so
  // posts run in the order posted); then y did not run before x. With `among`, only those tasks
  // are compared (default-mode work held by tracking runs after common work due later).
  void expectDueOrder(const std::vector<std::string>& among = {}) const {
    std::vector<std::size_t> compared;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (among.empty() || std::find(among.begin(), among.end(), entries_[i].name) != among.end())
        compared.push_back(i);
    }
    for (const auto x : compared) {
      const Entry& ex = entries_[x];
      if (!ex.ranAt.empty()) {
        EXPECT_GE(ex.ranAt.front(), ex.earliestDue) << ex.name << " ran before its due time";
      }
      for (const auto y : compared) {
        const Entry& ey = entries_[y];
        const bool xFirst = ex.latestDue < ey.earliestDue || (ex.latestDue <= ey.earliestDue && x < y);
        if (x == y || !xFirst || ey.ranAt.empty()) continue;
        EXPECT_LT(firstRun(x), firstRun(y)) << ex.name << " was due before " << ey.name;
      }
    }
  }

 private:
  struct Entry {
    std::string name;
    Ticks earliestDue;
    Ticks latestDue;
    std::vector<Ticks> ranAt;
  };
  const Entry& entry(const std::string& name) const {
    return *std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
  }
  // Where the task's first run stands in the run order (past the end when it never ran).
  std::size_t firstRun(std::size_t index) const {
    return static_cast<std::size_t>(std::find(ranOrder_.begin(), ranOrder_.end(), index) - ranOrder_.begin());
  }

  MainLoopHarness& h_;
  std::deque<Entry> entries_;  // tasks add tasks while they run: entries keep their place
  std::vector<std::size_t> ranOrder_;
};

void dueOrderFifoAmongEqualTimes(MainLoopHarness& h) {
  auto& loop = h.loop();
  const Ticks u = h.unit();
  DueLog log(h);
  auto postAfter = [&](Ticks delay) { return [&loop, delay](Task t) { loop.postAfter(delay, std::move(t)); }; };
  auto post = [&loop](Task t) { loop.post(std::move(t)); };
  log.add("b@2", 2 * u, postAfter(2 * u));
  log.add("c@2", 2 * u, postAfter(2 * u));
  log.add("a@1", u, postAfter(u), [&] {
    log.add("d@2 (scheduled at 1)", u, postAfter(u));
    log.add("a2@1 (posted while running)", Ticks{0}, post);
  });
  log.add("now (negative delay)", -u, postAfter(-u));
  log.add("now (posted)", Ticks{0}, post);
  log.add("not yet", 10 * u, postAfter(10 * u));

  h.runFor(3 * u);
  if (h.exactTime()) {
    EXPECT_EQ(log.ran(),
              (std::vector<std::string>{"now (negative delay)", "now (posted)", "a@1", "a2@1 (posted while running)",
                                        "b@2", "c@2", "d@2 (scheduled at 1)"}));
  } else {
    // A late a@1 makes d@2 due past the span: wait for it (the limit only bounds a hang).
    ASSERT_TRUE(h.runUntil([&] { return log.runs("d@2 (scheduled at 1)") == 1; }, kHangLimit));
    for (const auto* name : {"now (negative delay)", "now (posted)", "a@1", "a2@1 (posted while running)", "b@2", "c@2"})
      EXPECT_EQ(log.runs(name), 1u) << name;
  }
  log.expectDueOrder();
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
  ASSERT_TRUE(h.runUntil([&] { return fires.size() == 3; }, kHangLimit));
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
  DueLog log(h);
  std::vector<Ticks> defaultFires;
  int commonFires = 0;
  std::shared_ptr<Timer> defaultTimer;
  log.add("default-timer", u, [&](Task t) {
    defaultTimer = loop.scheduleRepeating(u, RunLoopMode::Default, [&, t](Timer&) {
      t();
      defaultFires.push_back(h.now());
    });
  });
  auto commonTimer = loop.scheduleRepeating(u, RunLoopMode::Common, [&](Timer&) { ++commonFires; });
  log.add("perform", u / 2, [&](Task t) { loop.performAfter(&log, "fade", u / 2, std::move(t)); });
  log.add("dispatch", u + u / 2, [&](Task t) { loop.postAfter(u + u / 2, std::move(t)); });

  loop.setTracking(true);
  EXPECT_TRUE(loop.isTracking());
  h.runFor(3 * u + u / 2);
  EXPECT_EQ(log.ran(), (std::vector<std::string>{"dispatch"}));
  EXPECT_GE(commonFires, 1);

  loop.setTracking(false);
  log.add("posted at release", Ticks{0}, [&](Task t) { loop.post(std::move(t)); });
  h.runFor(Ticks{0});
  if (h.exactTime()) {
    EXPECT_EQ(log.ran(), (std::vector<std::string>{"dispatch", "perform", "default-timer", "posted at release"}));
  } else {
    // Which of the two held sources was due first is the clock's to say (expectDueOrder below):
    // each runs once at the release, before what was posted then.
    for (const auto* name : {"perform", "default-timer", "posted at release"}) EXPECT_EQ(log.runs(name), 1u) << name;
  }
  log.expectDueOrder({"perform", "default-timer", "posted at release"});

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
  const bool done = h.runUntil([&] { return ran.size() == kTasks; }, kHangLimit);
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
  Ticks earliest = h.now() + 4 * u;  // the earliest due time is no sooner than this
  loop.postAfter(4 * u, count);
  EXPECT_GT(h.wakeCount(), before) << "the first work of an idle loop";

  // New work surely due before the earliest must wake the loop. On a real clock the calls take
  // time (a busy machine may stop the test between two of them for longer than a unit), so it is
  // checked when the clock shows the new work due first; on a virtual clock, always.
  auto expectWakeWhenEarlier = [&](const char* what, Ticks delay, const std::function<void()>& schedule) {
    const std::size_t wakes = h.wakeCount();
    const Ticks soonest = h.now() + delay;
    schedule();
    if (h.now() + delay < earliest) {
      EXPECT_GT(h.wakeCount(), wakes) << what;
    }
    earliest = std::min(earliest, soonest);
  };
  expectWakeWhenEarlier("new work due before the earliest", 2 * u, [&] { loop.postAfter(2 * u, count); });
  expectWakeWhenEarlier("a delayed perform due before the earliest", u, [&] { loop.performAfter(&ran, "k", u, count); });
  expectWakeWhenEarlier("a timer due before the earliest", u / 2, [&] {
    loop.scheduleRepeating(u / 2, RunLoopMode::Common, [](Timer& t) { t.invalidate(); });
  });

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

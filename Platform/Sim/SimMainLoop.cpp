#include "Platform/Sim/SimMainLoop.h"

#include <algorithm>

namespace orvane::sim {

using platform::RunLoopMode;

class SimMainLoop::SimTimer final : public platform::Timer {
 public:
  SimTimer(Ticks every, RunLoopMode runMode, std::function<void(platform::Timer&)> onFire)
      : interval(every), mode(runMode), fire(std::move(onFire)) {}
  void invalidate() override { valid = false; }
  bool isValid() const override { return valid; }

  Ticks interval;
  RunLoopMode mode;
  std::function<void(platform::Timer&)> fire;
  Ticks nextDue{0};
  bool valid = true;
};

SimMainLoop::SimMainLoop(std::int64_t startUnixMillis, int utcOffsetSeconds)
    : startUnixMillis_(startUnixMillis),
      utcOffsetSeconds_(utcOffsetSeconds),
      mainThread_(std::this_thread::get_id()) {}

SimMainLoop::~SimMainLoop() = default;

platform::WallTime SimMainLoop::now() const {
  return platform::WallTime(std::chrono::milliseconds(startUnixMillis_)) + now_;
}

Ticks SimMainLoop::monotonic() const {
  return now_;
}

platform::LocalTime SimMainLoop::localTime(platform::WallTime t) const {
  using namespace std::chrono;
  const auto local = t.time_since_epoch() + seconds(utcOffsetSeconds_);
  const auto day = floor<days>(local);
  const year_month_day ymd{sys_days(day)};
  const auto inDay = local - day;
  platform::LocalTime out;
  out.year = static_cast<int>(ymd.year());
  out.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  out.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  out.hour = static_cast<int>(duration_cast<hours>(inDay).count());
  out.minute = static_cast<int>(duration_cast<minutes>(inDay).count() % 60);
  out.second = static_cast<int>(duration_cast<seconds>(inDay).count() % 60);
  out.millisecond = static_cast<int>(duration_cast<milliseconds>(inDay).count() % 1000);
  out.utcOffsetSeconds = utcOffsetSeconds_;
  return out;
}

void SimMainLoop::enqueue(Ticks due, std::shared_ptr<Item> item) {
  queue_.emplace(Key{due, nextSeq_++}, std::move(item));
}

void SimMainLoop::post(platform::Task task) {
  if (isMainThread()) {
    auto item = std::make_shared<Item>();
    item->run = std::move(task);
    enqueue(now_, std::move(item));
    return;
  }
  {
    std::lock_guard lock(incomingMutex_);
    incoming_.push_back(std::move(task));
  }
  incomingCv_.notify_all();
}

void SimMainLoop::postAfter(Ticks delay, platform::Task task) {
  auto item = std::make_shared<Item>();
  item->run = std::move(task);
  enqueue(now_ + std::max(delay, Ticks{0}), std::move(item));
}

void SimMainLoop::scheduleTimerFire(const std::shared_ptr<SimTimer>& timer) {
  auto item = std::make_shared<Item>();
  item->mode = timer->mode;
  item->run = [this, timer] {
    if (!timer->valid) return;
    const Ticks scheduled = timer->nextDue;
    timer->fire(*timer);
    if (!timer->valid) return;
    // A fire held back by tracking is not repeated: the next one lands on the schedule's
    // next point after now.
    Ticks next = scheduled + timer->interval;
    if (next <= now_) {
      const auto missed = (now_ - scheduled) / timer->interval;
      next = scheduled + (missed + 1) * timer->interval;
    }
    timer->nextDue = next;
    scheduleTimerFire(timer);
  };
  enqueue(timer->nextDue, std::move(item));
}

std::shared_ptr<platform::Timer> SimMainLoop::scheduleRepeating(Ticks interval, RunLoopMode mode,
                                                                std::function<void(platform::Timer&)> fire) {
  if (interval <= Ticks{0}) interval = std::chrono::milliseconds(1);
  auto timer = std::make_shared<SimTimer>(interval, mode, std::move(fire));
  timer->nextDue = now_ + interval;
  std::erase_if(timers_, [](const auto& weak) { return weak.expired(); });
  timers_.push_back(timer);
  scheduleTimerFire(timer);
  return timer;
}

void SimMainLoop::performAfter(const void* target, std::string key, Ticks delay, platform::Task task) {
  auto item = std::make_shared<Item>();
  item->mode = RunLoopMode::Default;
  item->run = std::move(task);
  item->isPerform = true;
  item->target = target;
  item->key = std::move(key);
  enqueue(now_ + std::max(delay, Ticks{0}), std::move(item));
}

void SimMainLoop::cancelPerforms(const void* target, std::string_view key) {
  for (auto it = queue_.begin(); it != queue_.end();) {
    const auto& item = *it->second;
    if (item.isPerform && item.target == target && item.key == key) {
      it = queue_.erase(it);
    } else {
      ++it;
    }
  }
}

void SimMainLoop::setTracking(bool tracking) {
  tracking_ = tracking;
}

bool SimMainLoop::isTracking() const {
  return tracking_;
}

bool SimMainLoop::isMainThread() const {
  return std::this_thread::get_id() == mainThread_;
}

void SimMainLoop::drainIncoming() {
  std::deque<platform::Task> arrived;
  {
    std::lock_guard lock(incomingMutex_);
    arrived.swap(incoming_);
  }
  for (auto& task : arrived) {
    auto item = std::make_shared<Item>();
    item->run = std::move(task);
    enqueue(now_, std::move(item));
  }
}

bool SimMainLoop::runOneDue(Ticks limit) {
  for (auto it = queue_.begin(); it != queue_.end() && it->first.first <= limit; ++it) {
    if (tracking_ && it->second->mode == RunLoopMode::Default) continue;  // held until tracking ends
    auto item = it->second;
    now_ = std::max(now_, it->first.first);
    queue_.erase(it);
    item->run();
    return true;
  }
  return false;
}

void SimMainLoop::advance(Ticks d) {
  const Ticks target = now_ + std::max(d, Ticks{0});
  for (;;) {
    drainIncoming();
    if (!runOneDue(target)) break;
  }
  now_ = target;
}

void SimMainLoop::advanceSeconds(double seconds) {
  advance(std::chrono::duration_cast<Ticks>(std::chrono::duration<double>(seconds)));
}

void SimMainLoop::runReady() {
  advance(Ticks{0});
}

bool SimMainLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    runReady();
    if (done()) return true;
    std::unique_lock lock(incomingMutex_);
    if (!incomingCv_.wait_until(lock, deadline, [this] { return !incoming_.empty(); })) {
      lock.unlock();
      runReady();
      return done();
    }
  }
}

std::size_t SimMainLoop::liveTimerCount() const {
  return static_cast<std::size_t>(std::count_if(timers_.begin(), timers_.end(), [](const auto& weak) {
    auto timer = weak.lock();
    return timer && timer->valid;
  }));
}

std::size_t SimMainLoop::pendingPerformCount() const {
  return static_cast<std::size_t>(
      std::count_if(queue_.begin(), queue_.end(), [](const auto& entry) { return entry.second->isPerform; }));
}

std::size_t SimMainLoop::pendingTaskCount() const {
  std::lock_guard lock(incomingMutex_);
  return queue_.size() + incoming_.size();
}

}  // namespace orvane::sim

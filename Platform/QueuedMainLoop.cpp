/*
 * Keeps pending work in a multimap keyed by due time and a sequence number, so items due at the
 * same time run in the order they were added. post, postAfter, performAfter and repeating timers
 * all reach the queue through enqueue. While tracking is on, default-mode items stay queued, and
 * both runOneDue and nextRunnableDue step over them. Work posted from other threads waits in a
 * mutex-guarded inbox until drainInbox moves it into the queue on the main thread. A subclass
 * supplies currentTicks and wake, and drives the loop with drainInbox, runOneDue and waitForInbox.
 */
#include "Platform/QueuedMainLoop.h"

#include <algorithm>

namespace orvane::platform {

// Shared by the caller and the closure of its queued fire item; the valid flag is checked before
// and after each fire.
class QueuedMainLoop::QueuedTimer final : public Timer {
 public:
  QueuedTimer(Ticks every, RunLoopMode runMode, std::function<void(Timer&)> onFire)
      : interval(every), mode(runMode), fire(std::move(onFire)) {}
  void invalidate() override { valid = false; }
  bool isValid() const override { return valid; }

  Ticks interval;
  RunLoopMode mode;
  std::function<void(Timer&)> fire;
  // Set to now plus the interval by scheduleRepeating, then moved forward after each fire.
  Ticks nextDue{0};
  bool valid = true;
};

QueuedMainLoop::QueuedMainLoop() : mainThread_(std::this_thread::get_id()) {}

QueuedMainLoop::~QueuedMainLoop() = default;

void QueuedMainLoop::enqueue(Ticks due, std::shared_ptr<Item> item) {
  // The earliest runnable time is read before inserting, so wake() runs only when the new item
  // becomes strictly earliest. With the earliest at 100, a new item due at 50 wakes the loop; one
  // due at 100 does not, because it sorts after the existing one.
  const bool runnable = !isHeld(*item);
  const auto earliest = runnable ? nextRunnableDue() : std::nullopt;
  queue_.emplace(Key{due, nextSeq_++}, std::move(item));
  if (runnable && (!earliest || due < *earliest)) wake();
}

void QueuedMainLoop::post(Task task) {
  // queue_ has no lock, so only the main thread touches it; other threads go through the inbox.
  if (isMainThread()) {
    auto item = std::make_shared<Item>();
    item->run = std::move(task);
    enqueue(currentTicks(), std::move(item));
    return;
  }
  {
    std::lock_guard lock(inboxMutex_);
    inbox_.push_back(std::move(task));
  }
  inboxCv_.notify_all();
  wake();
}

void QueuedMainLoop::postAfter(Ticks delay, Task task) {
  auto item = std::make_shared<Item>();
  item->run = std::move(task);
  // A negative delay is clamped to zero, which makes the task due now.
  enqueue(currentTicks() + std::max(delay, Ticks{0}), std::move(item));
}

void QueuedMainLoop::scheduleTimerFire(const std::shared_ptr<QueuedTimer>& timer) {
  auto item = std::make_shared<Item>();
  item->mode = timer->mode;
  // The closure holds a shared_ptr, so the timer stays alive while a fire is queued, even after
  // the caller drops its reference.
  item->run = [this, timer] {
    if (!timer->valid) return;
    const Ticks scheduled = timer->nextDue;
    timer->fire(*timer);
    // fire may have invalidated the timer; if so, nothing is rescheduled and the chain ends.
    if (!timer->valid) return;
    // A fire that came late (held by tracking, or a busy loop) is not repeated: the next one
    // lands on the schedule's next point after now.
    const Ticks now = currentTicks();
    Ticks next = scheduled + timer->interval;
    // Scheduled 100, interval 30, now 175: 130 is not after now, so next = 100 + (75 / 30 + 1) *
    // 30 = 190.
    if (next <= now) next = scheduled + ((now - scheduled) / timer->interval + 1) * timer->interval;
    timer->nextDue = next;
    // Each timer has at most one queued fire, because the next one is queued only after the
    // current one has run.
    scheduleTimerFire(timer);
  };
  enqueue(timer->nextDue, std::move(item));
}

std::shared_ptr<Timer> QueuedMainLoop::scheduleRepeating(Ticks interval, RunLoopMode mode,
                                                         std::function<void(Timer&)> fire) {
  // Raising a non-positive interval to 1 ms keeps the division in the reschedule step from
  // dividing by zero.
  if (interval <= Ticks{0}) interval = std::chrono::milliseconds(1);
  auto timer = std::make_shared<QueuedTimer>(interval, mode, std::move(fire));
  timer->nextDue = currentTicks() + interval;
  // timers_ holds only weak references, used for counting; expired ones are pruned whenever a
  // timer is added.
  std::erase_if(timers_, [](const auto& weak) { return weak.expired(); });
  timers_.push_back(timer);
  scheduleTimerFire(timer);
  return timer;
}

void QueuedMainLoop::performAfter(const void* target, std::string key, Ticks delay, Task task) {
  auto item = std::make_shared<Item>();
  // Performs always use default mode, so they are held while tracking.
  item->mode = RunLoopMode::Default;
  item->run = std::move(task);
  item->isPerform = true;
  item->target = target;
  item->key = std::move(key);
  enqueue(currentTicks() + std::max(delay, Ticks{0}), std::move(item));
}

void QueuedMainLoop::cancelPerforms(const void* target, std::string_view key) {
  // Only perform items match, and target is compared by address. Plain tasks and timer fires are
  // never removed.
  std::erase_if(queue_, [&](const auto& entry) {
    const auto& item = *entry.second;
    return item.isPerform && item.target == target && item.key == key;
  });
}

void QueuedMainLoop::setTracking(bool tracking) {
  // Only the change from tracking to not tracking wakes the loop, since held items may now be the
  // earliest runnable work.
  const bool released = tracking_ && !tracking;
  tracking_ = tracking;
  if (released) wake();
}

bool QueuedMainLoop::isTracking() const {
  return tracking_;
}

bool QueuedMainLoop::isMainThread() const {
  return std::this_thread::get_id() == mainThread_;
}

void QueuedMainLoop::drainInbox() {
  {
    // Most turns find it empty: no deque is built (and allocated) for nothing.
    std::lock_guard lock(inboxMutex_);
    if (inbox_.empty()) return;
  }
  std::deque<Task> arrived;
  {
    std::lock_guard lock(inboxMutex_);
    // Swapping under the lock and enqueueing afterwards lets other threads keep posting meanwhile.
    // The tasks keep their arrival order through the sequence numbers.
    arrived.swap(inbox_);
  }
  for (auto& task : arrived) {
    auto item = std::make_shared<Item>();
    item->run = std::move(task);
    enqueue(currentTicks(), std::move(item));
  }
}

bool QueuedMainLoop::runOneDue(Ticks limit) {
  // Walks in key order and stops at the first key past limit. Held items are skipped, not removed.
  for (auto it = queue_.begin(); it != queue_.end() && it->first.first <= limit; ++it) {
    if (isHeld(*it->second)) continue;
    auto item = it->second;
    const Ticks due = it->first.first;
    // The item is erased before it runs, because run may reschedule, cancel or enqueue, and any of
    // these would invalidate the iterator.
    queue_.erase(it);
    willRun(due);
    item->run();
    return true;
  }
  return false;
}

std::optional<Ticks> QueuedMainLoop::nextRunnableDue() const {
  for (const auto& [key, item] : queue_) {
    if (!isHeld(*item)) return key.first;
  }
  return std::nullopt;
}

bool QueuedMainLoop::waitForInbox(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(inboxMutex_);
  // The predicate guards against spurious wakeups; woken_ is set only by wakeUp.
  inboxCv_.wait_until(lock, deadline, [this] { return !inbox_.empty() || woken_; });
  // Clearing woken_ means one wakeUp ends only one wait. The return value is false on a timeout or
  // a bare wakeUp.
  woken_ = false;
  return !inbox_.empty();
}

void QueuedMainLoop::wakeUp() {
  {
    std::lock_guard lock(inboxMutex_);
    woken_ = true;
  }
  inboxCv_.notify_all();
}

std::size_t QueuedMainLoop::liveTimerCount() const {
  return static_cast<std::size_t>(std::count_if(timers_.begin(), timers_.end(), [](const auto& weak) {
    auto timer = weak.lock();
    // A timer counts only while something still owns it and it has not been invalidated.
    return timer && timer->valid;
  }));
}

std::size_t QueuedMainLoop::pendingPerformCount() const {
  return static_cast<std::size_t>(
      std::count_if(queue_.begin(), queue_.end(), [](const auto& entry) { return entry.second->isPerform; }));
}

std::size_t QueuedMainLoop::pendingTaskCount() const {
  std::lock_guard lock(inboxMutex_);
  // Counts held items and queued timer fires along with inbox tasks.
  return queue_.size() + inbox_.size();
}

}  // namespace orvane::platform

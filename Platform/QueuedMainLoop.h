#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/MainLoop.h"

namespace orvane::platform {

// The scheduling both main loops share: one queue ordered by due time, FIFO among equal
// times; repeating timers; delayed performs; default-mode sources held while tracking; and
// a thread-safe inbox for work posted from other threads. Subclasses say what "now" is and
// when to run.
class QueuedMainLoop : public MainLoop {
 public:
  QueuedMainLoop();
  ~QueuedMainLoop() override;

  void post(Task task) override;
  void postAfter(Ticks delay, Task task) override;
  std::shared_ptr<Timer> scheduleRepeating(Ticks interval, RunLoopMode mode,
                                           std::function<void(Timer&)> fire) override;
  void performAfter(const void* target, std::string key, Ticks delay, Task task) override;
  void cancelPerforms(const void* target, std::string_view key) override;
  void setTracking(bool tracking) override;
  bool isTracking() const override;
  bool isMainThread() const override;

  // For leak checks: valid repeating timers, pending delayed performs, pending work.
  std::size_t liveTimerCount() const;
  std::size_t pendingPerformCount() const;
  std::size_t pendingTaskCount() const;

 protected:
  // The loop's notion of now on the monotonic clock.
  virtual Ticks currentTicks() const = 0;
  // Called with an item's due time just before it runs.
  virtual void willRun(Ticks due) { (void)due; }
  // Called when the loop may have to wake earlier than it planned: from post() on any thread
  // once the task is in the inbox, and on the main thread when new work becomes the earliest
  // runnable item or tracking ends. An event-loop backend wakes itself here and re-arms its one
  // timer at nextRunnableDue(); it must not run work from inside the call.
  virtual void wake() {}

  // Moves work posted from other threads into the queue, due now.
  void drainInbox();
  // Runs the earliest runnable item due at or before limit; false when there is none.
  bool runOneDue(Ticks limit);
  // The earliest due time among runnable items, if any.
  std::optional<Ticks> nextRunnableDue() const;
  // Waits (real time) until the inbox has work or the deadline passes; true when it has work.
  bool waitForInbox(std::chrono::steady_clock::time_point deadline);
  // Makes a waiting waitForInbox return (e.g. to quit).
  void wakeUp();

 private:
  struct Item {
    RunLoopMode mode = RunLoopMode::Common;
    std::function<void()> run;
    bool isPerform = false;
    const void* target = nullptr;
    std::string key;
  };
  class QueuedTimer;
  using Key = std::pair<Ticks, std::uint64_t>;

  void enqueue(Ticks due, std::shared_ptr<Item> item);
  void scheduleTimerFire(const std::shared_ptr<QueuedTimer>& timer);
  bool isHeld(const Item& item) const { return tracking_ && item.mode == RunLoopMode::Default; }

  std::uint64_t nextSeq_ = 0;
  bool tracking_ = false;
  std::thread::id mainThread_;
  std::multimap<Key, std::shared_ptr<Item>> queue_;
  std::vector<std::weak_ptr<QueuedTimer>> timers_;

  mutable std::mutex inboxMutex_;
  std::condition_variable inboxCv_;
  std::deque<Task> inbox_;
  bool woken_ = false;
};

}  // namespace orvane::platform

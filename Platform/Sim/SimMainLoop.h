#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/MainLoop.h"
#include "Platform/Time.h"

namespace orvane::sim {

using platform::Ticks;

// The simulated Mac's clock and main loop. Virtual time moves only through advance():
// everything that falls due runs in due-time order, FIFO among equal times, including work
// scheduled while advancing. Work posted from other threads lands in a queue that the next
// advance, runReady() or runUntil() drains.
class SimMainLoop final : public platform::MainLoop, public platform::Clock {
 public:
  // The wall clock starts at this instant (2025-03-01 14:07:09.512 UTC) with this UTC offset.
  static constexpr std::int64_t kDefaultStartUnixMillis = 1740838029512;

  explicit SimMainLoop(std::int64_t startUnixMillis = kDefaultStartUnixMillis, int utcOffsetSeconds = 0);
  ~SimMainLoop() override;

  // Clock
  platform::WallTime now() const override;
  Ticks monotonic() const override;
  platform::LocalTime localTime(platform::WallTime t) const override;

  // MainLoop
  void post(platform::Task task) override;
  void postAfter(Ticks delay, platform::Task task) override;
  std::shared_ptr<platform::Timer> scheduleRepeating(Ticks interval, platform::RunLoopMode mode,
                                                     std::function<void(platform::Timer&)> fire) override;
  void performAfter(const void* target, std::string key, Ticks delay, platform::Task task) override;
  void cancelPerforms(const void* target, std::string_view key) override;
  void setTracking(bool tracking) override;
  bool isTracking() const override;
  bool isMainThread() const override;

  // Runs everything due up to now + d, then leaves the clock at now + d.
  void advance(Ticks d);
  template <class Rep, class Period>
  void advance(std::chrono::duration<Rep, Period> d) {
    advance(std::chrono::duration_cast<Ticks>(d));
  }
  void advanceSeconds(double seconds);
  // Runs what is due now (posted work included) without moving the clock.
  void runReady();
  // Waits in real time, at most `timeout`, for work posted from other threads; runs it as it
  // arrives (plus what it makes due now) until done() holds. Returns done().
  bool runUntil(const std::function<bool()>& done,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

  // For leak checks: valid repeating timers, pending delayed performs, pending tasks.
  std::size_t liveTimerCount() const;
  std::size_t pendingPerformCount() const;
  std::size_t pendingTaskCount() const;
  Ticks elapsed() const { return now_; }

 private:
  struct Item {
    platform::RunLoopMode mode = platform::RunLoopMode::Common;
    std::function<void()> run;
    bool cancelled = false;
    bool isPerform = false;
    const void* target = nullptr;
    std::string key;
  };
  class SimTimer;
  using Key = std::pair<Ticks, std::uint64_t>;

  void enqueue(Ticks due, std::shared_ptr<Item> item);
  void scheduleTimerFire(const std::shared_ptr<SimTimer>& timer);
  void drainIncoming();
  bool runOneDue(Ticks limit);

  std::int64_t startUnixMillis_;
  int utcOffsetSeconds_;
  Ticks now_{0};
  std::uint64_t nextSeq_ = 0;
  bool tracking_ = false;
  std::thread::id mainThread_;

  std::multimap<Key, std::shared_ptr<Item>> queue_;
  std::vector<std::weak_ptr<SimTimer>> timers_;

  mutable std::mutex incomingMutex_;
  std::condition_variable incomingCv_;
  std::deque<platform::Task> incoming_;
};

}  // namespace orvane::sim

#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "Platform/QueuedMainLoop.h"
#include "Platform/Time.h"

namespace orvane::sim {

using platform::Ticks;

// The simulated Mac's clock and main loop. Virtual time moves only through advance():
// everything that falls due runs in due-time order, FIFO among equal times, including work
// scheduled while advancing. Work posted from other threads waits in the inbox until the
// next advance, runReady() or runUntil().
class SimMainLoop : public platform::QueuedMainLoop, public platform::Clock {
 public:
  // The wall clock starts at this instant (2025-03-01 14:07:09.512 UTC) with this UTC offset.
  static constexpr std::int64_t kDefaultStartUnixMillis = 1740838029512;

  explicit SimMainLoop(std::int64_t startUnixMillis = kDefaultStartUnixMillis, int utcOffsetSeconds = 0);

  // Clock
  platform::WallTime now() const override;
  Ticks monotonic() const override;
  platform::LocalTime localTime(platform::WallTime t) const override;

  // Runs everything due up to now + d, then leaves the clock at now + d.
  void advance(Ticks d);
  template <class Rep, class Period>
  void advance(std::chrono::duration<Rep, Period> d) {
    advance(std::chrono::duration_cast<Ticks>(d));
  }
  void advanceSeconds(double seconds);
  // Runs what is due now (posted work included) without moving the clock.
  void runReady();
  // When the earliest waiting work falls due (held default-mode work aside); nullopt when idle.
  // Lets a caller advance from one due time to the next and look around in between.
  std::optional<Ticks> nextDue() const { return nextRunnableDue(); }
  // Waits in real time, at most `timeout`, for work posted from other threads; runs it as it
  // arrives (plus what it makes due now) until done() holds. Virtual time does not move.
  bool runUntil(const std::function<bool()>& done,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

 protected:
  Ticks currentTicks() const override { return now_.load(); }
  void willRun(Ticks due) override { now_.store(std::max(now_.load(), due)); }

 private:
  std::int64_t startUnixMillis_;
  int utcOffsetSeconds_;
  // Moved only on the main thread, read from any: the services' worker threads stamp their
  // work with this clock too.
  std::atomic<Ticks> now_{Ticks{0}};
};

}  // namespace orvane::sim

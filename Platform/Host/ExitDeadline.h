#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>

namespace orvane::platform::host {

// The program's end has one time bound for everything that may still wait then (preference
// writes held up by another program's lock, ...): kLimit from the moment the end began (quit,
// a signal, the session's end, the X server's end), teardown included. Whatever waits at the
// end waits until deadline() and no longer.
class ExitDeadline {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kLimit{3000};

  // The process's own, on the steady clock.
  static ExitDeadline& process();

  constexpr ExitDeadline() = default;
  virtual ~ExitDeadline() = default;
  ExitDeadline(const ExitDeadline&) = delete;
  ExitDeadline& operator=(const ExitDeadline&) = delete;

  // The end begins now; later calls keep the first one's deadline. Async-signal-safe on the
  // process's own (a signal handler may begin the end).
  void begin();
  bool hasBegun() const;
  // Where a wait at the end stops: kLimit after begin(); before it, kLimit from now (something
  // that ends on its own, such as a tool's preferences).
  Clock::time_point deadline() const;

  // The clock the waits go by, and a pause on it; tests bring their own, on virtual time.
  virtual Clock::time_point now() const { return Clock::now(); }
  virtual void sleepFor(Clock::duration duration) const;

 private:
  static constexpr std::int64_t kNotBegun = std::numeric_limits<std::int64_t>::min();
  static_assert(std::atomic<std::int64_t>::is_always_lock_free);
  // now() at begin(), in ticks since the clock's epoch.
  std::atomic<std::int64_t> begunAt_{kNotBegun};
};

}  // namespace orvane::platform::host

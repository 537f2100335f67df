/*
 * Drives simulated time for tests. now_ holds the virtual ticks since the start, now() adds them
 * to the fixed starting wall time, and localTime() splits a wall time into calendar fields using
 * the fixed UTC offset. advance() is the only method here that moves the clock; runReady() and
 * runUntil() call it with zero, so queued and posted work runs while the clock stays put.
 */
#include "Platform/Sim/SimMainLoop.h"

#include <algorithm>

namespace orvane::sim {

SimMainLoop::SimMainLoop(std::int64_t startUnixMillis, int utcOffsetSeconds)
    : startUnixMillis_(startUnixMillis), utcOffsetSeconds_(utcOffsetSeconds) {}

platform::WallTime SimMainLoop::now() const {
  return platform::WallTime(std::chrono::milliseconds(startUnixMillis_)) + now_.load();
}

Ticks SimMainLoop::monotonic() const {
  return now_.load();
}

platform::LocalTime SimMainLoop::localTime(platform::WallTime t) const {
  using namespace std::chrono;
  // Shifting by the offset before flooring to whole days gives the local date, and floor rather
  // than truncation keeps instants before the epoch on the previous day.
  const auto local = t.time_since_epoch() + seconds(utcOffsetSeconds_);
  const auto day = floor<days>(local);
  const year_month_day ymd{sys_days(day)};
  const auto inDay = local - day;
  platform::LocalTime out;
  out.year = static_cast<int>(ymd.year());
  out.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  out.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  // inDay is under one day, so hours needs no modulo; e.g. 3,723,512 ms into the day gives 1 h, 2
  // min, 3 s, 512 ms.
  out.hour = static_cast<int>(duration_cast<hours>(inDay).count());
  out.minute = static_cast<int>(duration_cast<minutes>(inDay).count() % 60);
  out.second = static_cast<int>(duration_cast<seconds>(inDay).count() % 60);
  out.millisecond = static_cast<int>(duration_cast<milliseconds>(inDay).count() % 1000);
  out.utcOffsetSeconds = utcOffsetSeconds_;
  return out;
}

void SimMainLoop::advance(Ticks d) {
  // The target is fixed before any task runs, so work a task schedules beyond it waits for a later
  // advance; a negative d counts as zero.
  const Ticks target = now_.load() + std::max(d, Ticks{0});
  for (;;) {
    drainInbox();
    if (!runOneDue(target)) break;
  }
  now_.store(target);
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
    if (!waitForInbox(deadline)) {
      runReady();
      return done();
    }
  }
}

}  // namespace orvane::sim

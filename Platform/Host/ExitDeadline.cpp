/*
 * Keeps one process-wide ExitDeadline holding the clock tick at which the end began; deadline()
 * adds kLimit to that moment, or to now when nothing has begun.
 */
#include "Platform/Host/ExitDeadline.h"

#include <thread>

namespace orvane::platform::host {

namespace {

constinit ExitDeadline g_process;

}  // namespace

ExitDeadline& ExitDeadline::process() {
  return g_process;
}

void ExitDeadline::begin() {
  std::int64_t notBegun = kNotBegun;
  // Only the first call stores: the exchange fails once begunAt_ holds anything but kNotBegun.
  begunAt_.compare_exchange_strong(notBegun, now().time_since_epoch().count());
}

bool ExitDeadline::hasBegun() const {
  return begunAt_.load() != kNotBegun;
}

ExitDeadline::Clock::time_point ExitDeadline::deadline() const {
  const std::int64_t begun = begunAt_.load();
  const Clock::time_point from = begun == kNotBegun ? now() : Clock::time_point(Clock::duration(begun));
  return from + kLimit;
}

void ExitDeadline::sleepFor(Clock::duration duration) const {
  std::this_thread::sleep_for(duration);
}

}  // namespace orvane::platform::host

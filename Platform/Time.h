#pragma once

#include <chrono>
#include <cstdint>

namespace orvane::platform {

// Monotonic ticks: every deadline, delay and duration. Integer nanoseconds so that exact
// boundaries ("at least 2.0 s") land on the right poll.
using Ticks = std::chrono::nanoseconds;

// Wall-clock instants: timestamps and stored dates only, never deadlines.
using WallTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

// A wall-clock instant broken down in the local time zone.
struct LocalTime {
  int year = 1970;
  int month = 1;  // 1...12
  int day = 1;    // 1...31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;  // truncated, never rounded
  int utcOffsetSeconds = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual WallTime now() const = 0;
  virtual Ticks monotonic() const = 0;
  virtual LocalTime localTime(WallTime t) const = 0;
};

// Seconds since 1970 as the stores and the wire want them.
inline double secondsSince1970(WallTime t) {
  return std::chrono::duration<double>(t.time_since_epoch()).count();
}

inline WallTime wallTimeFromSeconds(double seconds) {
  return WallTime(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)));
}

}  // namespace orvane::platform

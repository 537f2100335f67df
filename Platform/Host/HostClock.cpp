/*
 * Reads the system and steady clocks, and breaks a wall time into local calendar fields through
 * localtime_r, which also gives the zone's UTC offset.
 */
#include "Platform/Host/HostClock.h"

#include <ctime>

namespace orvane::platform::host {

WallTime HostClock::now() const {
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

Ticks HostClock::monotonic() const {
  return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch());
}

LocalTime HostClock::localTime(WallTime t) const {
  const auto sinceEpoch = t.time_since_epoch();
  // floor rather than truncation: a time 1.3 s before the epoch becomes -2 s plus 700 ms, so the
  // millisecond field stays between 0 and 999.
  auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds).count();
  std::time_t tt = static_cast<std::time_t>(seconds.count());
  std::tm tm{};
  localtime_r(&tt, &tm);
  LocalTime out;
  out.year = tm.tm_year + 1900;
  out.month = tm.tm_mon + 1;
  out.day = tm.tm_mday;
  out.hour = tm.tm_hour;
  out.minute = tm.tm_min;
  out.second = tm.tm_sec;
  out.millisecond = static_cast<int>(millis);
  out.utcOffsetSeconds = static_cast<int>(tm.tm_gmtoff);
  return out;
}

}  // namespace orvane::platform::host

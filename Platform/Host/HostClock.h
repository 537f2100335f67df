#pragma once

#include "Platform/Time.h"

namespace orvane::platform::host {

// The machine's clocks: steady_clock for ticks, system_clock and the local time zone for
// timestamps.
class HostClock final : public Clock {
 public:
  WallTime now() const override;
  Ticks monotonic() const override;
  LocalTime localTime(WallTime t) const override;
};

}  // namespace orvane::platform::host

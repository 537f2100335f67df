#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <set>

#include "Platform/Geometry.h"
#include "Platform/Time.h"

namespace orvane {

// The HDR gates of one enable: which displays still wait for their extended range (pending),
// which have been scaled (ready), the stability window each waiting display is in, and the
// enable's generation, which voids every delayed step of an earlier enable or suspend.
//
// Bookkeeping only, on the times it is given: the engine reads the screens, writes the tables,
// logs, alerts and schedules the polls.
class HdrGate {
 public:
  using DisplayId = platform::DisplayId;
  using Generation = std::int64_t;

  static constexpr platform::Ticks kDeadline = std::chrono::seconds(12);
  static constexpr platform::Ticks kPollInterval = std::chrono::milliseconds(250);
  static constexpr platform::Ticks kStabilityWindow = std::chrono::seconds(2);
  // The current EDR value must be strictly above this for the display to count as lifted...
  static constexpr double kEdrThreshold = 1.05;
  // ...and stay within this of the value that opened the stability window (inclusive).
  static constexpr double kStabilityTolerance = 0.05;

  // The EDR value that opened a display's stability window, and when.
  struct EdrStable {
    double value = 0;
    platform::Ticks since{0};
    friend bool operator==(const EdrStable&, const EdrStable&) = default;
  };

  // What one reading of a display's current EDR value means for its gate.
  enum class Reading {
    notLifted,     // at or below the threshold: the display has no window
    windowOpened,  // the first lifted value, or one that left the tolerance: a window opens now
    holding,       // within the window, not yet for the whole stability window
    steady,        // within the window for at least the stability window: time to scale
  };

  // `deadline`: how long a display's gate waits before the engine gives up on it.
  explicit HdrGate(platform::Ticks deadline = kDeadline) : deadline_(deadline) {}

  Generation generation() const { return generation_; }
  bool isCurrent(Generation generation) const { return generation == generation_; }
  // A new enable or a suspend: the next generation, with no display pending or ready and no window.
  void reset();

  // The display's gate starts, or starts again after its scaled tables were replaced: pending,
  // no longer ready, no window. Returns the gate's deadline.
  platform::Ticks start(DisplayId id, platform::Ticks now);
  // Whether the display's gate of this generation still waits.
  bool isPending(DisplayId id, Generation generation) const;
  // One reading of the display's EDR value at `now`: opens, keeps or empties its window.
  Reading observe(DisplayId id, double edr, platform::Ticks now);
  // The display was scaled: from pending to ready, its window forgotten. False, and nothing
  // changes, for another generation or a display that is not pending.
  bool markReady(DisplayId id, Generation generation);
  // The display went away or was deselected: its gate ends, window and all.
  void drop(DisplayId id);
  // The gate gave up at its deadline: no longer pending. The window stays until the next reset.
  void giveUp(DisplayId id);
  // Whether every gate of this generation has ended.
  bool allEnded(Generation generation) const { return isCurrent(generation) && pending_.empty(); }

  const std::set<DisplayId>& pending() const { return pending_; }
  const std::set<DisplayId>& ready() const { return ready_; }
  const std::map<DisplayId, EdrStable>& stableSince() const { return stableSince_; }

 private:
  platform::Ticks deadline_;
  Generation generation_ = 0;
  std::set<DisplayId> pending_;
  std::set<DisplayId> ready_;
  std::map<DisplayId, EdrStable> stableSince_;
};

}  // namespace orvane

/*
 * Keeps the gate bookkeeping. start marks a display pending. observe feeds it EDR readings that
 * open, hold or empty its stability window. markReady, drop and giveUp end its gate. reset moves
 * to a new generation and empties every table.
 */
#include "Orvane/Engine/HdrGate.h"

#include <cmath>

namespace orvane {

namespace {

// Decimal readings such as 1.50 and 1.55 differ by a hair more than 0.05 in binary; count such a
// step as the 0.05 it stands for, while 0.0501 still restarts the window.
constexpr double kToleranceSlack = 1e-9;

// Example: a window opened at 1.50 accepts 1.55, a difference of 0.05 plus binary error, but
// 1.5501 differs by 0.0501 and reopens it.
bool withinTolerance(double windowStart, double value) {
  return std::fabs(windowStart - value) <= HdrGate::kStabilityTolerance + kToleranceSlack;
}

}  // namespace

void HdrGate::reset() {
  ++generation_;
  pending_.clear();
  ready_.clear();
  stableSince_.clear();
}

platform::Ticks HdrGate::start(DisplayId id, platform::Ticks now) {
  ready_.erase(id);
  stableSince_.erase(id);
  pending_.insert(id);
  return now + deadline_;
}

bool HdrGate::isPending(DisplayId id, Generation generation) const {
  return isCurrent(generation) && pending_.contains(id);
}

HdrGate::Reading HdrGate::observe(DisplayId id, double edr, platform::Ticks now) {
  // Because the test is written as a negation, a NaN reading also counts as not lifted and empties
  // the window.
  if (!(edr > kEdrThreshold)) {
    stableSince_.erase(id);
    return Reading::notLifted;
  }
  const auto window = stableSince_.find(id);
  if (window == stableSince_.end() || !withinTolerance(window->second.value, edr)) {
    stableSince_[id] = {edr, now};
    return Reading::windowOpened;
  }
  // Example: for a window opened at 0 s, a reading at 1.9 s is holding and one at 2.0 s is steady.
  return now - window->second.since >= kStabilityWindow ? Reading::steady : Reading::holding;
}

bool HdrGate::markReady(DisplayId id, Generation generation) {
  if (!isPending(id, generation)) return false;
  pending_.erase(id);
  ready_.insert(id);
  stableSince_.erase(id);
  return true;
}

void HdrGate::drop(DisplayId id) {
  pending_.erase(id);
  stableSince_.erase(id);
}

void HdrGate::giveUp(DisplayId id) {
  pending_.erase(id);
}

}  // namespace orvane

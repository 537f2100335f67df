/*
 * Each change sets the flag before notifying, so an observer reading isLocked() sees the new
 * state.
 */
#include "Platform/Sim/SimScreenLock.h"

namespace orvane::sim {

void SimScreenLock::lock() {
  trace_.record("sim.lock");
  locked_ = true;
  observers_.notify({.locked = true});
}

void SimScreenLock::unlock() {
  trace_.record("sim.unlock");
  locked_ = false;
  observers_.notify({.locked = false});
}

}  // namespace orvane::sim

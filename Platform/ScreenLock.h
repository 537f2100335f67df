#pragma once

#include <functional>

#include "Platform/Observation.h"

namespace orvane::platform {

// The session's screen lock: the screen locked (screen saver with password, fast user switch,
// lid closed with a lock) or unlocked again.
struct ScreenLockChange {
  bool locked = false;
};

class ScreenLock {
 public:
  virtual ~ScreenLock() = default;
  // Every lock and unlock, in the order they happened.
  virtual Observation observeLockChanges(std::function<void(const ScreenLockChange&)> handler) = 0;
};

}  // namespace orvane::platform

#pragma once

#include <atomic>
#include <chrono>

#include "Platform/QueuedMainLoop.h"

namespace orvane::platform::host {

// The real main loop for a program without a desktop backend: run() waits on the
// monotonic clock and on work posted from other threads until quit().
class HostMainLoop : public QueuedMainLoop {
 public:
  // An idle run looks again at least this often even when nothing wakes it, so that a tracking
  // change or a late timer is seen.
  explicit HostMainLoop(std::chrono::milliseconds idleRecheck = std::chrono::seconds(1)) : idleRecheck_(idleRecheck) {}

  void run();
  // Thread-safe: ends run() after the task that is running.
  void quit();

 protected:
  Ticks currentTicks() const override;

 private:
  std::chrono::milliseconds idleRecheck_;
  std::atomic<bool> quit_{false};
};

}  // namespace orvane::platform::host

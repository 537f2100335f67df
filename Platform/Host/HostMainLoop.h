#pragma once

#include <atomic>

#include "Platform/QueuedMainLoop.h"

namespace orvane::platform::host {

// The real main loop for a program without a desktop backend: run() waits on the
// monotonic clock and on work posted from other threads until quit().
class HostMainLoop : public QueuedMainLoop {
 public:
  void run();
  // Thread-safe: ends run() after the task that is running.
  void quit();

 protected:
  Ticks currentTicks() const override;

 private:
  std::atomic<bool> quit_{false};
};

}  // namespace orvane::platform::host

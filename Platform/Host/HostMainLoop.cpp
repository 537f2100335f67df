#include "Platform/Host/HostMainLoop.h"

namespace orvane::platform::host {

Ticks HostMainLoop::currentTicks() const {
  return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch());
}

void HostMainLoop::run() {
  quit_ = false;
  while (!quit_) {
    drainInbox();
    if (runOneDue(currentTicks())) continue;
    // Nothing due: sleep until the next due item (at most idleRecheck_) or until another
    // thread posts.
    auto wait = std::chrono::steady_clock::now() + idleRecheck_;
    if (auto next = nextRunnableDue()) {
      const auto untilNext = *next - currentTicks();
      if (untilNext < idleRecheck_) {
        wait = std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::nanoseconds>(untilNext);
      }
    }
    waitForInbox(wait);
  }
}

void HostMainLoop::quit() {
  quit_ = true;
  wakeUp();
}

}  // namespace orvane::platform::host

#pragma once

#include <atomic>
#include <memory>

#include "Platform/QueuedMainLoop.h"

class QObject;
class QTimer;

namespace orvane::platform::desktop {

// The platform's main loop on Qt's event loop: one single-shot timer, re-armed at the earliest
// runnable due time, runs the work that fell due; a post from another thread queues one
// wake-up event into the Qt thread. Ordering is the simulated loop's: due time, FIFO among equal
// times. Create it on the thread that runs the QCoreApplication; it runs while that
// application's event loop (or a nested one: a menu, a dialog) runs.
class QtMainLoop : public QueuedMainLoop {
 public:
  QtMainLoop();
  ~QtMainLoop() override;
  QtMainLoop(const QtMainLoop&) = delete;
  QtMainLoop& operator=(const QtMainLoop&) = delete;

 protected:
  Ticks currentTicks() const override;
  void wake() override;

 private:
  void pump();
  void rearm();

  std::unique_ptr<QObject> context_;
  QTimer* timer_ = nullptr;  // owned by context_
  std::atomic<bool> pumpQueued_{false};
};

}  // namespace orvane::platform::desktop

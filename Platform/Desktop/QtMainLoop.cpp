#include "Platform/Desktop/QtMainLoop.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <climits>

namespace orvane::platform::desktop {

QtMainLoop::QtMainLoop() : context_(std::make_unique<QObject>()), timer_(new QTimer(context_.get())) {
  timer_->setSingleShot(true);
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_, &QTimer::timeout, context_.get(), [this] { pump(); });
}

// Deleting the context drops a wake-up still queued for it.
QtMainLoop::~QtMainLoop() = default;

Ticks QtMainLoop::currentTicks() const {
  return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch());
}

void QtMainLoop::wake() {
  if (isMainThread()) {
    rearm();
    return;
  }
  // Many posts before the Qt thread gets round to it still make one wake-up.
  if (!pumpQueued_.exchange(true)) {
    QMetaObject::invokeMethod(context_.get(), [this] { pump(); }, Qt::QueuedConnection);
  }
}

void QtMainLoop::pump() {
  // Cleared before draining: a post that arrives after the drain queues a new wake-up.
  pumpQueued_ = false;
  drainInbox();
  // What falls due while this batch runs (work it posts included) waits for the next turn, so
  // Qt's own events are never starved.
  const Ticks limit = currentTicks();
  while (runOneDue(limit)) {
  }
  rearm();
}

void QtMainLoop::rearm() {
  const auto next = nextRunnableDue();
  if (!next) {
    timer_->stop();
    return;
  }
  const Ticks delay = *next - currentTicks();
  // Rounded up: a timer that fires early finds nothing due and only re-arms.
  const auto ms = delay <= Ticks{0} ? 0 : (delay + std::chrono::milliseconds(1) - Ticks{1}) / std::chrono::milliseconds(1);
  timer_->start(static_cast<int>(std::min<std::int64_t>(ms, INT_MAX)));
}

}  // namespace orvane::platform::desktop

/*
 * Runs the QueuedMainLoop's posted and due work in turns with Qt's event processing on the calling
 * thread, timing the loop by steady_clock, until a condition holds or a deadline passes.
 */
#include "PumpedMainLoop.h"

#include <QCoreApplication>
#include <QTimer>

namespace orvane::test {

platform::Ticks PumpedMainLoop::currentTicks() const {
  return std::chrono::duration_cast<platform::Ticks>(std::chrono::steady_clock::now().time_since_epoch());
}

bool PumpedMainLoop::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Wakes the blocking wait below regularly, so Qt's "about to block" runs each turn.
  QTimer tick;
  tick.start(5);
  while (true) {
    drainInbox();
    while (runOneDue(currentTicks())) drainInbox();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

void PumpedMainLoop::pumpFor(std::chrono::milliseconds duration) {
  pumpUntil([] { return false; }, duration);
}

}  // namespace orvane::test

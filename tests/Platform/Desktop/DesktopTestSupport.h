#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>

namespace orvane::testing {

// The child of the gamma restore tests (desktop_tests --gamma-writer-child <display id>): writes
// a dimmed table through the desktop backend, says "written" on standard output, and runs until
// a signal ends it.
int gammaWriterChild(int argc, char** argv);

// Runs Qt's event loop until done() holds or the timeout passes; answers done().
inline bool spinUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
  QElapsedTimer elapsed;
  elapsed.start();
  // A steady tick so that the loop wakes to re-check even when nothing else happens.
  QTimer tick;
  tick.start(2);
  while (!done()) {
    if (elapsed.elapsed() >= timeout.count()) return done();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Runs Qt's event loop for the duration.
inline void spinFor(std::chrono::milliseconds duration) {
  QElapsedTimer elapsed;
  elapsed.start();
  spinUntil([&] { return elapsed.elapsed() >= duration.count(); }, duration + std::chrono::seconds(1));
}

}  // namespace orvane::testing

#pragma once

#include <chrono>
#include <functional>

#include "Platform/QueuedMainLoop.h"

namespace orvane::test {

// A main loop for the desktop tests: Qt's events and the loop's own work, run in turns by
// pump calls on the test's thread.
class PumpedMainLoop final : public platform::QueuedMainLoop {
 public:
  // Runs both until the condition holds (true) or the time is up (false).
  bool pumpUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5));
  void pumpFor(std::chrono::milliseconds duration);

 protected:
  platform::Ticks currentTicks() const override;
};

}  // namespace orvane::test

#pragma once

#include <functional>

#include "Platform/Observation.h"
#include "Platform/ScreenLock.h"
#include "Platform/Sim/SimMainLoop.h"
#include "Platform/Sim/SimTrace.h"

namespace orvane::sim {

// The simulated session's screen lock. Each lock and unlock is traced and reported to the
// observers as a main-loop task (they hear it at the next runReady/advance).
class SimScreenLock final : public platform::ScreenLock {
 public:
  SimScreenLock(SimMainLoop& loop, SimTrace& trace) : trace_(trace), observers_(loop) {}

  platform::Observation observeLockChanges(
      std::function<void(const platform::ScreenLockChange&)> handler) override {
    return observers_.add(std::move(handler));
  }

  void lock();
  void unlock();
  bool isLocked() const { return locked_; }
  std::size_t observerCount() const { return observers_.size(); }

 private:
  SimTrace& trace_;
  platform::ObserverList<platform::ScreenLockChange> observers_;
  bool locked_ = false;
};

}  // namespace orvane::sim

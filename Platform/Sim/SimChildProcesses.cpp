/*
 * Records each started child with its exit handler at the same index, under one mutex. finishNext
 * ends the oldest unfinished child, then calls its handler on a separate thread and joins that
 * thread before returning.
 */
#include "Platform/Sim/SimChildProcesses.h"

#include <thread>

namespace orvane::sim {

bool SimChildProcesses::run(const std::string& executable, const std::vector<std::string>& arguments,
                            std::function<void(std::int32_t status)> onExit) {
  // Traced before the lock and the failure check, so a refused start still appears in the trace.
  trace_.record("process.run " + executable);
  std::lock_guard lock(mutex_);
  if (startFails_) return false;
  children_.push_back({executable, arguments, false, 0});
  handlers_.push_back(std::move(onExit));
  return true;
}

std::vector<SimChild> SimChildProcesses::children() const {
  std::lock_guard lock(mutex_);
  return children_;
}

bool SimChildProcesses::finishNext(std::int32_t status) {
  std::function<void(std::int32_t)> handler;
  {
    std::lock_guard lock(mutex_);
    std::size_t i = 0;
    while (i < children_.size() && children_[i].finished) ++i;
    if (i == children_.size()) return false;
    children_[i].finished = true;
    children_[i].status = status;
    // The handler is moved out under the lock and called after the lock is released, so it may
    // call back into this object without deadlocking.
    handler = std::move(handlers_[i]);
  }
  if (handler) {
    std::thread waiter([&handler, status] { handler(status); });
    waiter.join();
  }
  return true;
}

void SimChildProcesses::setStartFails(bool fails) {
  std::lock_guard lock(mutex_);
  startFails_ = fails;
}

}  // namespace orvane::sim

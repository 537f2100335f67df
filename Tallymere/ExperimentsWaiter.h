#pragma once

#include <functional>
#include <mutex>

namespace tallymere {

// One pending wait for the experiments. Resumed by the first resolution or by its own
// time-out, whichever comes first; the handler runs at most once however often it is resumed.
class ExperimentsWaiter {
 public:
  explicit ExperimentsWaiter(std::function<void()> resumeHandler)
      : resumeHandler_(std::move(resumeHandler)) {}

  // Takes the handler out under the lock and calls it after releasing the lock.
  void resume() {
    std::function<void()> handler;
    {
      std::lock_guard lock(lock_);
      handler.swap(resumeHandler_);
    }
    if (handler) handler();
  }

 private:
  std::mutex lock_;
  std::function<void()> resumeHandler_;
};

}  // namespace tallymere

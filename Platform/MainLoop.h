#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Time.h"

namespace orvane::platform {

// Default-mode sources (timers, delayed performs) wait while a menu is tracking or a modal
// loop runs; common-mode sources keep firing. Posted work is never held back.
enum class RunLoopMode { Default, Common };

class Timer {
 public:
  virtual ~Timer() = default;
  // Stops later fires. Called from inside the timer's own callback, the rest of that
  // callback still runs.
  virtual void invalidate() = 0;
  virtual bool isValid() const = 0;
};

using Task = std::function<void()>;

class MainLoop {
 public:
  virtual ~MainLoop() = default;

  // The one thread-safe entry: runs the task on the main loop, after what is already queued.
  virtual void post(Task task) = 0;

  // Runs the task once the delay has passed (monotonic). Not cancellable: delayed steps
  // check their own generation instead.
  virtual void postAfter(Ticks delay, Task task) = 0;

  // A repeating timer: first fire one interval after scheduling, then every interval
  // after that. The loop keeps the timer alive until it is invalidated.
  virtual std::shared_ptr<Timer> scheduleRepeating(Ticks interval, RunLoopMode mode,
                                                   std::function<void(Timer&)> fire) = 0;

  // A delayed perform in the default mode, cancellable by (target, key).
  virtual void performAfter(const void* target, std::string key, Ticks delay, Task task) = 0;
  virtual void cancelPerforms(const void* target, std::string_view key) = 0;

  // A menu is tracking or a modal loop runs: default-mode sources wait until it ends.
  virtual void setTracking(bool tracking) = 0;
  virtual bool isTracking() const = 0;

  virtual bool isMainThread() const = 0;
};

}  // namespace orvane::platform

#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace tallymere {

// A serial queue on a thread of its own: tasks run one at a time, in the order they were
// posted; delayed tasks join when their time (real, monotonic) has come, in due order. Any
// thread may post. Destroying the queue drops what has not run yet and does not wait for the
// task at hand (from one of its own tasks too); the thread then ends by itself.
class SerialQueue {
 public:
  using Task = std::function<void()>;

  explicit SerialQueue(std::string label);
  ~SerialQueue();

  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const std::string& label() const { return label_; }
  void post(Task task);
  void postAfter(std::chrono::nanoseconds delay, Task task);
  // True on the queue's own thread.
  bool isCurrent() const;

 private:
  struct State;
  std::string label_;
  std::shared_ptr<State> state_;
};

}  // namespace tallymere

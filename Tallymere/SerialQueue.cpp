#include "Tallymere/SerialQueue.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace tallymere {

using SteadyTime = std::chrono::steady_clock::time_point;

struct SerialQueue::State {
  std::mutex mutex;
  std::condition_variable wake;
  // Due time, then posting order: FIFO among equal times.
  std::map<std::pair<SteadyTime, std::uint64_t>, Task> tasks;
  std::uint64_t sequence = 0;
  bool stopping = false;
  std::thread worker;
  std::atomic<std::thread::id> workerId;

  void add(SteadyTime due, Task task) {
    {
      std::lock_guard lock(mutex);
      if (stopping) return;
      tasks.emplace(std::make_pair(due, sequence++), std::move(task));
    }
    wake.notify_one();
  }

  void run() {
    workerId.store(std::this_thread::get_id());
    std::unique_lock lock(mutex);
    for (;;) {
      if (stopping) return;
      if (tasks.empty()) {
        wake.wait(lock);
        continue;
      }
      auto first = tasks.begin();
      // A copy: the task may be dropped while the lock is released.
      const SteadyTime due = first->first.first;
      if (due > std::chrono::steady_clock::now()) {
        wake.wait_until(lock, due);
        continue;
      }
      Task task = std::move(first->second);
      tasks.erase(first);
      lock.unlock();
      task();
      // The task's captures end here, outside the lock: they may own this queue.
      task = nullptr;
      lock.lock();
    }
  }
};

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), state_(std::make_shared<State>()) {
  // The thread keeps the state alive, so that it can finish after the queue is destroyed
  // from one of its own tasks.
  state_->worker = std::thread([state = state_] { state->run(); });
}

SerialQueue::~SerialQueue() {
  std::map<std::pair<SteadyTime, std::uint64_t>, Task> dropped;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    dropped.swap(state_->tasks);
  }
  state_->wake.notify_one();
  // Never joined: the last holder of whatever owns the queue may be any thread, including
  // one that the running task is waiting for. The thread owns the state, so it ends on its
  // own after the task at hand; tasks that use their owner hold it while they run.
  state_->worker.detach();
  // `dropped` ends here, outside the lock: its captures may hold anything.
}

void SerialQueue::post(Task task) {
  state_->add(std::chrono::steady_clock::now(), std::move(task));
}

void SerialQueue::postAfter(std::chrono::nanoseconds delay, Task task) {
  state_->add(std::chrono::steady_clock::now() + delay, std::move(task));
}

bool SerialQueue::isCurrent() const {
  return std::this_thread::get_id() == state_->workerId.load();
}

}  // namespace tallymere

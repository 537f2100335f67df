#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "Platform/MainLoop.h"

namespace orvane::platform {

// A live observation of a platform event source (screens rearranged, the screen locked, power
// changed, a hot key pressed, the running applications changed…). Every source spells it the
// same way: `Observation observeX(handler)`; the handler always runs as a main-loop task, never
// inside the call that caused the event; destroying the Observation (or reset()) stops it, and
// a delivery already queued is then dropped. Move-only. The notification centre hands out the
// same Observation, though its observers run inside the post, as the bus between the
// application's parts requires.
class Observation {
 public:
  Observation() = default;
  explicit Observation(std::function<void()> stop) : stop_(std::move(stop)) {}
  Observation(Observation&& other) noexcept : stop_(std::exchange(other.stop_, nullptr)) {}
  Observation& operator=(Observation&& other) noexcept {
    if (this != &other) {
      reset();
      stop_ = std::exchange(other.stop_, nullptr);
    }
    return *this;
  }
  Observation(const Observation&) = delete;
  Observation& operator=(const Observation&) = delete;
  ~Observation() { reset(); }

  void reset() {
    if (auto stop = std::exchange(stop_, nullptr)) stop();
  }
  bool active() const { return static_cast<bool>(stop_); }

 private:
  std::function<void()> stop_;
};

// The observer list a source keeps: add() hands out Observations, notify() queues one main-loop
// task per observer that was registered at the time of the event. notify() may be called from
// any thread; add() and the Observations belong to the main loop. The list may die before its
// Observations and before the tasks it queued.
template <class Event>
class ObserverList {
 public:
  using Handler = std::function<void(const Event&)>;

  explicit ObserverList(MainLoop& main) : main_(main), state_(std::make_shared<State>()) {}
  ObserverList(const ObserverList&) = delete;
  ObserverList& operator=(const ObserverList&) = delete;

  Observation add(Handler handler) {
    std::lock_guard lock(state_->mutex);
    const std::uint64_t id = state_->nextId++;
    state_->handlers.emplace(id, std::make_shared<Handler>(std::move(handler)));
    std::weak_ptr<State> weak = state_;
    return Observation([weak, id] {
      if (auto state = weak.lock()) {
        std::lock_guard stateLock(state->mutex);
        state->handlers.erase(id);
      }
    });
  }

  void notify(const Event& event) {
    std::weak_ptr<State> weak = state_;
    for (const auto& [id, handler] : snapshot()) {
      std::weak_ptr<Handler> weakHandler = handler;
      main_.post([weak, id = id, weakHandler, event] {
        auto state = weak.lock();
        if (!state) return;
        std::shared_ptr<Handler> h;
        {
          std::lock_guard lock(state->mutex);
          if (!state->handlers.contains(id)) return;
          h = weakHandler.lock();
        }
        if (h) (*h)(event);
      });
    }
  }

  std::size_t size() const {
    std::lock_guard lock(state_->mutex);
    return state_->handlers.size();
  }

 private:
  struct State {
    mutable std::mutex mutex;
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::shared_ptr<Handler>> handlers;
  };
  std::map<std::uint64_t, std::shared_ptr<Handler>> snapshot() const {
    std::lock_guard lock(state_->mutex);
    return state_->handlers;
  }

  MainLoop& main_;
  std::shared_ptr<State> state_;
};

}  // namespace orvane::platform

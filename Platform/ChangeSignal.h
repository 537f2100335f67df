#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "Platform/Observation.h"

namespace orvane::platform {

// "Something changed": observers are called synchronously, in the order they started
// observing, inside the call to notify(). Main loop only. A handler may stop any
// observation, its own included, or destroy the signal's owner.
class ChangeSignal {
 public:
  ChangeSignal() : state_(std::make_shared<State>()) {}
  ChangeSignal(const ChangeSignal&) = delete;
  ChangeSignal& operator=(const ChangeSignal&) = delete;

  Observation observe(std::function<void()> handler) {
    const std::uint64_t id = state_->nextId++;
    state_->handlers.emplace(id, std::make_shared<std::function<void()>>(std::move(handler)));
    std::weak_ptr<State> weak = state_;
    return Observation([weak, id] {
      if (auto state = weak.lock()) state->handlers.erase(id);
    });
  }

  void notify() {
    const std::shared_ptr<State> state = state_;
    const auto snapshot = state->handlers;
    for (const auto& [id, handler] : snapshot) {
      if (state->handlers.contains(id)) (*handler)();
    }
  }

  std::size_t size() const { return state_->handlers.size(); }

 private:
  struct State {
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::shared_ptr<std::function<void()>>> handlers;
  };
  std::shared_ptr<State> state_;
};

}  // namespace orvane::platform

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Platform/Observation.h"

namespace orvane::platform {

// An observable value of an in-process object (the battery monitor's charge, the list of
// unsupported applications running). A new subscriber receives the current value at once, then
// every value assigned, also one equal to the previous value. Unlike platform events, delivery is
// synchronous, on the assigning thread (the main loop), in subscription order. The subscription
// lasts as long as the returned Observation; it may outlive the Published value, and a
// subscriber may end its own or another's subscription while a value is being delivered.
template <class T>
class Published {
 public:
  using Handler = std::function<void(const T&)>;

  explicit Published(T initial = T{}) : value_(std::move(initial)), state_(std::make_shared<State>()) {}
  Published(const Published&) = delete;
  Published& operator=(const Published&) = delete;

  const T& value() const { return value_; }

  void set(T value) {
    value_ = std::move(value);
    // Subscribers added during this delivery wait for the next value.
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Handler>>> handlers(state_->handlers.begin(),
                                                                            state_->handlers.end());
    const T delivered = value_;
    for (const auto& [id, handler] : handlers) {
      if (state_->handlers.contains(id)) (*handler)(delivered);
    }
  }

  [[nodiscard]] Observation sink(Handler handler) const {
    const std::uint64_t id = state_->nextId++;
    auto shared = std::make_shared<Handler>(std::move(handler));
    state_->handlers.emplace(id, shared);
    std::weak_ptr<State> weak = state_;
    Observation subscription([weak, id] {
      if (auto state = weak.lock()) state->handlers.erase(id);
    });
    (*shared)(value_);
    return subscription;
  }

  std::size_t subscriberCount() const { return state_->handlers.size(); }

 private:
  struct State {
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::shared_ptr<Handler>> handlers;
  };

  T value_;
  std::shared_ptr<State> state_;
};

}  // namespace orvane::platform

#pragma once

#include <functional>
#include <utility>

namespace orvane {

// A settings control's own copy of a stored value. Assigning a different value, whoever
// assigns it (the user, or loading from the store when a pane is shown), runs the change
// handler with the new value; assigning the same value runs nothing.
template <class T>
class Mirror {
 public:
  Mirror(T initial, std::function<void(const T&)> onChange)
      : value_(std::move(initial)), onChange_(std::move(onChange)) {}

  const T& get() const { return value_; }

  // True when the value changed (and the handler ran).
  bool assign(const T& value) {
    if (value == value_) return false;
    value_ = value;
    if (onChange_) onChange_(value_);
    return true;
  }

 private:
  T value_;
  std::function<void(const T&)> onChange_;
};

}  // namespace orvane

#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "Platform/Windows.h"

namespace orvane {

// The window that hosts a screen, as the screen's own buttons see it: something to close, and
// something that may be closed by others. The presenter owns the window and makes the screen
// before the window exists, so the window is looked up when needed. May be absent: closing
// then does nothing.
class HostingWindow {
 public:
  using Lookup = std::function<platform::WindowRef()>;

  HostingWindow() = default;
  explicit HostingWindow(Lookup lookup) : state_(std::make_shared<State>(State{std::move(lookup)})) {}
  // A window that exists already.
  explicit HostingWindow(const platform::WindowRef& window)
      : HostingWindow(Lookup([weak = std::weak_ptr<platform::Window>(window)] { return weak.lock(); })) {}

  void close() const {
    if (const auto window = current()) window->close();
  }
  // False once the window, after it was there, is closed or gone. Open while it is not there yet
  // or there is none at all.
  bool isOpen() const {
    if (!state_) return true;
    const auto window = current();
    if (window && !window->isClosed()) return true;
    return !state_->seen;
  }

 private:
  struct State {
    Lookup lookup;
    bool seen = false;
  };
  platform::WindowRef current() const {
    if (!state_ || !state_->lookup) return nullptr;
    auto window = state_->lookup();
    if (window) state_->seen = true;
    return window;
  }

  std::shared_ptr<State> state_;
};

}  // namespace orvane

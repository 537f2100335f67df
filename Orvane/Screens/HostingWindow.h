#pragma once

#include <memory>

#include "Platform/Windows.h"

namespace orvane {

// The window that hosts a screen, as the screen's own buttons see it: something to close.
// Held weakly (the presenter owns the window); may be absent, and then closing does nothing.
class HostingWindow {
 public:
  HostingWindow() = default;
  explicit HostingWindow(const platform::WindowRef& window) : window_(window), present_(window != nullptr) {}

  void close() const {
    if (const auto window = window_.lock()) window->close();
  }
  // False once a window that was given is closed or gone; an absent window never closes.
  bool isOpen() const {
    if (!present_) return true;
    const auto window = window_.lock();
    return window && !window->isClosed();
  }

 private:
  std::weak_ptr<platform::Window> window_;
  bool present_ = false;
};

}  // namespace orvane

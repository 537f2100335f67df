#pragma once

#include <memory>

#include "Platform/Windows.h"

namespace orvane {

// The shell's window around a screen: a content-size change keeps the window's top-left corner
// where it is, unless that would leave the screen's visible area, and the window is then moved
// (and shrunk) into it. Main loop only.
class FittedModalWindow : public std::enable_shared_from_this<FittedModalWindow> {
 public:
  // screens: the main screen stands in for a window that is on none.
  FittedModalWindow(platform::WindowSystem& windows, platform::Screens& screens, const platform::WindowInit& init);
  FittedModalWindow(const FittedModalWindow&) = delete;
  FittedModalWindow& operator=(const FittedModalWindow&) = delete;

  const platform::WindowRef& window() const { return window_; }
  bool isAdjustingFrame() const { return isAdjustingFrame_; }

  // Resizes the content area, keeping the top-left corner and the visible frame.
  void setContentSize(const platform::Size& size);
  // Makes the view the content; a view that follows its content's size asks this window
  // (through setContentSize) when that size changes.
  void setContentView(platform::ViewRef view);

  // `r` moved and shrunk into `bounds`.
  static platform::Rect clampRect(const platform::Rect& r, const platform::Rect& bounds);

 private:
  platform::Screens& screens_;
  platform::WindowRef window_;
  bool isAdjustingFrame_ = false;
};

}  // namespace orvane

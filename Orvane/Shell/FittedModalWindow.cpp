/*
 * Keeps a window's top-left corner on content-size changes and clamps the frame into a screen's
 * visible area. setContentView routes the view's size requests through a weak pointer to
 * setContentSize.
 */
#include "Orvane/Shell/FittedModalWindow.h"

#include <algorithm>

namespace orvane {

FittedModalWindow::FittedModalWindow(platform::WindowSystem& windows, platform::Screens& screens,
                                     const platform::WindowInit& init)
    : screens_(screens), window_(windows.createWindow(init)) {}

platform::Rect FittedModalWindow::clampRect(const platform::Rect& r, const platform::Rect& b) {
  const double width = std::min(r.width, b.width);
  const double height = std::min(r.height, b.height);
  // Example: r.x 900, width 400, bounds 0 to 1000: x = min(max(600, 0), max(900, 0)) = 600, so a
  // frame past the right edge is pulled back in.
  const double x = std::min(std::max(b.maxX() - width, b.minX()), std::max(r.x, b.minX()));
  const double y = std::min(std::max(b.maxY() - height, b.minY()), std::max(r.y, b.minY()));
  return {x, y, width, height};
}

void FittedModalWindow::setContentSize(const platform::Size& size) {
  // A request arriving during the adjustment only resizes, so the re-anchoring is not restarted
  // inside itself.
  if (isAdjustingFrame_) {
    window_->setContentSize(size);
    return;
  }
  const platform::Rect before = window_->frame();
  isAdjustingFrame_ = true;
  window_->setContentSize(size);
  const platform::Rect resized = window_->frame();
  // The new origin is the old top edge minus the new height, so the top stays put and growth goes
  // downward.
  platform::Rect frame{before.minX(), before.maxY() - resized.height, resized.width, resized.height};
  platform::ScreenRef screen = window_->screen();
  if (!screen) screen = screens_.mainScreen();
  if (screen) frame = clampRect(frame, screen->visibleFrame());
  window_->setFrame(frame, true);
  isAdjustingFrame_ = false;
}

void FittedModalWindow::setContentView(platform::ViewRef view) {
  if (view) {
    std::weak_ptr<FittedModalWindow> weak = weak_from_this();
    view->setContentSizeRequestHandler([weak](platform::Size size) {
      if (auto self = weak.lock()) self->setContentSize(size);
    });
  }
  window_->setContentView(std::move(view));
}

}  // namespace orvane

#pragma once

#include <QColor>
#include <QRect>
#include <QRectF>

#include <functional>

#include "Platform/Geometry.h"

class QPainter;
class QWindow;

namespace orvane::platform::desktop {

// Content that a view shows in a window of its own, inside the view's window (a declarative
// screen). The view places it over its own rectangle whenever its window's X11 window comes or
// goes, or the view moves or is resized; it reports the content's sizes for fitting.
class NativeContent {
 public:
  virtual ~NativeContent() = default;

  // Shows the content inside `surface` over `area` (the surface's pixels, from its top-left
  // corner), with `background` behind it; a null surface hides it and lets go of the last one.
  virtual void place(QWindow* surface, const QRect& area, const QColor& background) = 0;
  // Lays the content out now (for a fitting size that is up to date).
  virtual void layout() {}
  // The smallest size that holds the content; (0, 0) when it has none of its own.
  virtual Size fittingSize() const = 0;
  // Called when the content's own size changes.
  virtual void setSizeRequestHandler(std::function<void(Size)> handler) = 0;
  // Called for a left press that nothing in the content takes (a press on its background).
  virtual void setBackgroundPressHandler(std::function<void()> handler) { (void)handler; }
  // Draws the content as it stands over `area` (pictures of the window).
  virtual void render(QPainter& painter, const QRectF& area) = 0;
};

}  // namespace orvane::platform::desktop

#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>

#include "Platform/Geometry.h"

namespace orvane::platform::desktop {

// The one place where the platform layer's global coordinates (points, y up, origin at the
// primary screen's bottom-left corner) meet the desktop's (Qt's device-independent pixels of the
// X11 root window, y down, origin at the root's top-left corner). Every window frame, screen
// frame and pointer position crosses here.
class ScreenSpace {
 public:
  // `primary`: the primary screen's geometry in desktop coordinates.
  explicit ScreenSpace(const QRect& primary) : primary_(primary) {}
  // The arrangement as Qt sees it now (an empty primary when there is no screen).
  static ScreenSpace current();

  Rect toGlobal(const QRectF& desktop) const;
  Rect toGlobal(const QRect& desktop) const { return toGlobal(QRectF(desktop)); }
  QRectF toDesktop(const Rect& global) const;
  // Whole pixels: the origin rounded, the size rounded up so nothing is cut off.
  QRect toDesktopPixels(const Rect& global) const;
  Point toGlobal(const QPointF& desktop) const;
  QPointF toDesktop(const Point& global) const;

 private:
  QRect primary_;
};

}  // namespace orvane::platform::desktop

/*
 * Converts rectangles and points between desktop coordinates and global ones by flipping y around
 * the primary screen's bottom edge and shifting x by its left edge; only the primary's geometry is
 * kept.
 */
#include "Platform/Desktop/Ui/ScreenSpace.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace orvane::platform::desktop {

ScreenSpace ScreenSpace::current() {
  const QScreen* primary = QGuiApplication::primaryScreen();
  // With no screen, the geometry is an empty QRect, so the conversions shift by nothing useful.
  return ScreenSpace(primary != nullptr ? primary->geometry() : QRect());
}

// The primary's bottom edge in desktop coordinates is global y = 0.
Rect ScreenSpace::toGlobal(const QRectF& desktop) const {
  const double bottom = primary_.y() + primary_.height();
  // Primary (0, 0, 1920, 1080) and desktop rect (100, 50, 200, 30) give global (100, 1080 - 80 =
  // 1000, 200, 30).
  return {desktop.x() - primary_.x(), bottom - (desktop.y() + desktop.height()), desktop.width(), desktop.height()};
}

QRectF ScreenSpace::toDesktop(const Rect& global) const {
  const double bottom = primary_.y() + primary_.height();
  return {global.x + primary_.x(), bottom - (global.y + global.height), global.width, global.height};
}

QRect ScreenSpace::toDesktopPixels(const Rect& global) const {
  const QRectF r = toDesktop(global);
  return {static_cast<int>(std::lround(r.x())), static_cast<int>(std::lround(r.y())),
          static_cast<int>(std::ceil(r.width() - 1e-9)), static_cast<int>(std::ceil(r.height() - 1e-9))};
}

Point ScreenSpace::toGlobal(const QPointF& desktop) const {
  return {desktop.x() - primary_.x(), primary_.y() + primary_.height() - desktop.y()};
}

QPointF ScreenSpace::toDesktop(const Point& global) const {
  return {global.x + primary_.x(), primary_.y() + primary_.height() - global.y};
}

}  // namespace orvane::platform::desktop

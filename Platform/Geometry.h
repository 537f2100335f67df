#pragma once

#include <algorithm>
#include <cstdint>

namespace orvane::platform {

// A display's number as the window server knows it ("NSScreenNumber"). 0 stands for "none"
// wherever a call takes an id and the screen has none.
using DisplayId = std::uint32_t;

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// A rectangle in global coordinates: origin at the bottom-left corner of the primary screen,
// y growing upwards. (Window-server dictionaries use y down; converting is the reader's job.)
struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  double minX() const { return x; }
  double minY() const { return y; }
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  Point origin() const { return {x, y}; }
  Size size() const { return {width, height}; }
  bool isEmpty() const { return !(width > 0) || !(height > 0); }

  // The common part; an empty Rect when they do not overlap.
  Rect intersection(const Rect& o) const {
    const double x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const double x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
  }
  double area() const { return isEmpty() ? 0 : width * height; }
  Rect offsetBy(double dx, double dy) const { return {x + dx, y + dy, width, height}; }

  friend bool operator==(const Rect&, const Rect&) = default;
};

// A colour with components in extended range: values above 1.0 are meaningful (EDR).
struct Rgba {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;

  static constexpr Rgba clear() { return {0, 0, 0, 0}; }
  static constexpr Rgba black() { return {0, 0, 0, 1}; }
  static constexpr Rgba white() { return {1, 1, 1, 1}; }
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

}  // namespace orvane::platform

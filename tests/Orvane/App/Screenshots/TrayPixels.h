#pragma once

#include <QColor>
#include <QImage>

#include <cmath>

namespace orvane::testing {

// What the tray tests count in a picture of the icon.

inline double luminance(const QColor& c) {
  return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}

// The pixels that stand out from the panel's colour (half the range of lightness apart, about).
inline int inkAgainst(const QImage& picture, const QColor& panel) {
  int ink = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (std::abs(luminance(picture.pixelColor(x, y)) - luminance(panel)) >= 0.4) ++ink;
    }
  }
  return ink;
}

// The opaque pixels in a strong colour (the coloured icon's orange and yellow), not a grey.
inline int colouredPixels(const QImage& picture) {
  int coloured = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QColor pixel = picture.pixelColor(x, y);
      if (pixel.alpha() >= 200 && pixel.hsvSaturation() >= 120 && pixel.value() >= 120) ++coloured;
    }
  }
  return coloured;
}

}  // namespace orvane::testing

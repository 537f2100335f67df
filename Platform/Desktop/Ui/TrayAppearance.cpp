#include "Platform/Desktop/Ui/TrayAppearance.h"

#include <cmath>

namespace orvane::platform::desktop {

namespace {

// Relative luminance of the sRGB values, 0 to 1 (good enough to tell a dark bar from a light one).
double luminance(const QColor& c) {
  return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}

}  // namespace

TrayAppearance TrayAppearance::decide(const std::optional<QColor>& trayForeground,
                                      const std::optional<QColor>& panelBackground, const QPalette& palette) {
  // A foreground that hardly differs from the panel it is for is out of date (a panel switched
  // between dark and light while its tray kept the old colours): the panel's own pixels decide.
  const bool foregroundFitsPanel = !panelBackground || !panelBackground->isValid() || !trayForeground ||
                                   std::abs(luminance(*trayForeground) - luminance(*panelBackground)) >= 0.3;
  if (trayForeground && trayForeground->isValid() && foregroundFitsPanel) {
    return {luminance(*trayForeground) >= 0.5, *trayForeground, Source::trayColors};
  }
  if (panelBackground && panelBackground->isValid()) {
    const bool dark = luminance(*panelBackground) < 0.5;
    return {dark, dark ? QColor(Qt::white) : QColor(Qt::black), Source::panelBackground};
  }
  return {luminance(palette.color(QPalette::Window)) < 0.5, palette.color(QPalette::WindowText), Source::palette};
}

TrayAppearance TrayAppearance::forStatusNotifierHost(const std::optional<bool>& prefersDark) {
  if (!prefersDark) {
    return {true, QColor(0xf2, 0xf2, 0xf2), Source::unknown, QColor(0x1a, 0x1a, 0x1a)};
  }
  if (*prefersDark) return {true, QColor(Qt::white), Source::desktopScheme, QColor(0x1a, 0x1a, 0x1a)};
  return {false, QColor(Qt::black), Source::desktopScheme, QColor(Qt::white)};
}

std::optional<QColor> TrayAppearance::panelBackground(const QImage& screen, const QRect& icon, const QImage& drawn) {
  if (icon.isEmpty() || drawn.isNull()) return std::nullopt;
  const QImage shape = (drawn.size() == icon.size() ? drawn : drawn.scaled(icon.size()))
                           .convertToFormat(QImage::Format_ARGB32);
  const QImage shown = screen.convertToFormat(QImage::Format_RGB32);
  double red = 0, green = 0, blue = 0;
  long count = 0;
  for (int y = 0; y < icon.height(); ++y) {
    for (int x = 0; x < icon.width(); ++x) {
      if (qAlpha(shape.pixel(x, y)) != 0) continue;
      const QPoint at = icon.topLeft() + QPoint(x, y);
      if (!shown.rect().contains(at)) continue;
      const QRgb pixel = shown.pixel(at);
      red += qRed(pixel);
      green += qGreen(pixel);
      blue += qBlue(pixel);
      ++count;
    }
  }
  if (count == 0) return std::nullopt;
  return QColor(static_cast<int>(red / count + 0.5), static_cast<int>(green / count + 0.5),
                static_cast<int>(blue / count + 0.5));
}

}  // namespace orvane::platform::desktop

#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>

#include <optional>

namespace orvane::platform::desktop {

// Whether the bar a tray icon sits in is dark, and the colour its template (shape-only) icons
// take there. The tray's own word comes first: the foreground it asks symbolic icons to be drawn
// in (a light foreground means a dark bar). Without it, the panel's background around the icon
// decides, and the icons take black or white; without that either (a StatusNotifierItem host
// shows the icon itself, and Qt tells nothing of it), the application's palette.
struct TrayAppearance {
  enum class Source { trayColors, panelBackground, palette };

  bool barIsDark = false;
  QColor templateColor;
  Source source = Source::palette;

  static TrayAppearance decide(const std::optional<QColor>& trayForeground,
                               const std::optional<QColor>& panelBackground, const QPalette& palette);

  // The panel's colour in `screen` (a picture of the screen around the icon, `icon` the icon's
  // place in it) where the icon as drawn (`drawn`, scaled into that place as the tray shows it)
  // leaves the panel showing: the mean of those pixels; nullopt when the icon leaves none.
  static std::optional<QColor> panelBackground(const QImage& screen, const QRect& icon, const QImage& drawn);

  friend bool operator==(const TrayAppearance&, const TrayAppearance&) = default;
};

}  // namespace orvane::platform::desktop

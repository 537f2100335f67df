#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>

#include <optional>

namespace orvane::platform::desktop {

// Whether the bar a tray icon sits in is dark, and the colour its template (shape-only) icons
// take there. For an icon docked in an XEmbed tray, the tray's own word comes first: the
// foreground it asks symbolic icons to be drawn in (a light foreground means a dark bar), unless
// the panel seen around the icon says otherwise (a foreground of about the panel's own lightness
// is out of date). Without it, the panel's background around the icon decides, and the icons take black or
// white; without that either, the application's palette.
// A StatusNotifierItem host draws the icon itself, where nothing can be looked at: there the
// desktop's preferred colour scheme is the bar's tone, and the templates get an outline in the
// other colour, so that they still stand out on a panel of the other tone. Where the desktop says
// nothing, the bar is taken as dark (the hosts' panels mostly are), and the templates are light
// with a dark outline: they stand out on a dark and on a light panel alike.
struct TrayAppearance {
  enum class Source { trayColors, panelBackground, palette, desktopScheme, unknown };

  bool barIsDark = false;
  QColor templateColor;
  Source source = Source::palette;
  // Drawn around a template's shape; invalid: none.
  QColor outlineColor{};

  static TrayAppearance decide(const std::optional<QColor>& trayForeground,
                               const std::optional<QColor>& panelBackground, const QPalette& palette);
  // Under a StatusNotifierItem host, from the desktop's preference (true: dark).
  static TrayAppearance forStatusNotifierHost(const std::optional<bool>& prefersDark);

  // The panel's colour in `screen` (a picture of the screen around the icon, `icon` the icon's
  // place in it) where the icon as drawn (`drawn`, scaled into that place as the tray shows it)
  // leaves the panel showing: the mean of those pixels; nullopt when the icon leaves none.
  static std::optional<QColor> panelBackground(const QImage& screen, const QRect& icon, const QImage& drawn);

  friend bool operator==(const TrayAppearance&, const TrayAppearance&) = default;
};

}  // namespace orvane::platform::desktop

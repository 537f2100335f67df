#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSystemTrayIcon>

#include <filesystem>
#include <memory>
#include <optional>

#include "Platform/MainLoop.h"
#include "Platform/StatusBar.h"

namespace orvane::platform::desktop {

class XEventPump;

// Status items as icons in the desktop's system tray (XEmbed or StatusNotifierItem hosts). A left
// click is a left click; a right click, and a middle click for trays that keep the right button
// for their own menu, a right click. A menu opens as a QMenu beside the icon; a click on the icon
// while it is open only closes it. The bar's
// appearance (light or dark, and the colour template images take) is the tray's: on the XEmbed
// path the tray's colours, else the panel's background around the icon, else the palette; under
// a StatusNotifierItem host the palette (see TrayAppearance). Images are "<name>.svg" (or .png)
// among the resources' images.
class DesktopStatusBar final : public StatusBar {
 public:
  // `x11`: Orvane's own X connection, through which the tray is followed; null: none.
  DesktopStatusBar(MainLoop& main, std::filesystem::path images, std::shared_ptr<XEventPump> x11 = nullptr);
  StatusItemRef makeSquareStatusItem() override;

  // Where a menu of that size opens for an icon at `icon` on a screen of `screen` (global
  // coordinates): beside the icon, below it in the screen's upper half and above it in the lower
  // half, never over it, so that another click on the icon reaches the icon and not the menu's
  // first item. Without the icon's place (trays that do not tell, an icon not docked yet, which
  // reads at the origin), at the pointer.
  static QPoint menuPosition(const QRect& icon, const QRect& screen, const QSize& menu, const QPoint& pointer);

  // The click a tray's activation of the icon is, with the keyboard's modifiers held then; none
  // for activations that are no click (a double click's second half, an unknown reason).
  static std::optional<StatusItemClick> clickFor(QSystemTrayIcon::ActivationReason reason,
                                                 Qt::KeyboardModifiers modifiers);

 private:
  MainLoop& main_;
  std::filesystem::path images_;
  std::shared_ptr<XEventPump> x11_;
};

}  // namespace orvane::platform::desktop

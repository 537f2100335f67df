#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSystemTrayIcon>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Desktop/X11/XEmbedTrayIcon.h"
#include "Platform/MainLoop.h"
#include "Platform/StatusBar.h"

namespace orvane::platform::desktop {

class XEventPump;

// What the desktop says of itself on its session bus, for the tray icon. Either may be empty.
struct DesktopTrayFacts {
  // Whether a StatusNotifierItem host is registered; nullopt until that is known.
  std::function<std::optional<bool>()> statusNotifierHost;
  // The colour scheme the desktop prefers: true dark, false light, nullopt when it says nothing.
  std::function<std::optional<bool>()> prefersDark;
};

// Status items as icons in the desktop's system tray. Where the panel offers an XEmbed tray of its
// own (the _NET_SYSTEM_TRAY_S<screen> selection is held, and not by a proxy that passes icons on
// to a StatusNotifierItem host), the icon docks there itself (XEmbedTrayIcon), whatever else the
// desktop offers: the tray's colours or the panel's pixels tell the bar's tone, a left click is a
// left click, a right or middle click a right click, and a menu opens beside the icon. Only
// where no such tray is and a StatusNotifierItem host is registered does Qt's tray icon speak to
// the host: the host draws the icon, the desktop's colour scheme is the bar's tone (see
// TrayAppearance), the host's Activate is a left click, ContextMenu and SecondaryActivate are
// right clicks, and a menu opens at the pointer (Qt tells nothing of where the host shows the
// icon). Qt settles which of the two its tray icons speak once per process, at the first one,
// so that icon is made only once a host is known to be there. The choice is made again whenever
// a tray or a host comes or goes.
// A click on the icon while its menu is open only closes the menu. Images are "<name>.svg" (or
// .png) among the resources' images.
class DesktopStatusBar final : public StatusBar {
 public:
  // `x11`: Orvane's own X connection, through which the tray is followed and the icon docked;
  // null: none.
  DesktopStatusBar(MainLoop& main, std::filesystem::path images, std::shared_ptr<XEventPump> x11 = nullptr,
                   DesktopTrayFacts facts = {});
  StatusItemRef makeSquareStatusItem() override;

  // The desktop's facts changed: every item looks again.
  void desktopChanged();

  // Where a menu of that size opens for an icon at `icon` on a screen of `screen` (global
  // coordinates): beside the icon, below it in the screen's upper half and above it in the lower
  // half, never over it, so that another click on the icon reaches the icon and not the menu's
  // first item. Without the icon's place (trays that do not tell, an icon not docked yet, which
  // reads at the origin), at the pointer.
  static QPoint menuPosition(const QRect& icon, const QRect& screen, const QSize& menu, const QPoint& pointer);

  // The click a StatusNotifierItem host's activation of the icon is, with the keyboard's
  // modifiers held then; none for activations that are no click (a double click's second half,
  // an unknown reason).
  static std::optional<StatusItemClick> clickFor(QSystemTrayIcon::ActivationReason reason,
                                                 Qt::KeyboardModifiers modifiers);
  // The click a click on the docked icon is.
  static StatusItemClick clickFor(const XEmbedTrayIcon::Click& click);

 private:
  MainLoop& main_;
  std::filesystem::path images_;
  std::shared_ptr<XEventPump> x11_;
  DesktopTrayFacts facts_;
  std::vector<std::weak_ptr<StatusItem>> items_;
};

}  // namespace orvane::platform::desktop

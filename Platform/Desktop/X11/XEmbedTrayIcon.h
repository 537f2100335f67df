#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>

#include "Platform/Desktop/X11/CarbonKeyMap.h"
#include "Platform/Desktop/X11/XEventPump.h"

namespace orvane::platform::desktop {

// An icon docked in an XEmbed system tray by the system tray protocol: a small window of
// Orvane's own X connection that asks the tray (the owner of the _NET_SYSTEM_TRAY_S<screen>
// selection) to take it in, draws the image it is given and tells of the clicks on it. In a
// tray that offers a visual with an alpha channel (_NET_SYSTEM_TRAY_VISUAL) the window has that
// visual and the tray blends it over the panel; otherwise the window shows the background it
// inherits from the tray, and the image is drawn over that (X Render). The window goes with the
// object. Main thread only.
class XEmbedTrayIcon {
 public:
  // A click: a button pressed and let go on the icon.
  struct Click {
    enum class Button { left, middle, right };
    Button button = Button::left;
    LogicalModifiers modifiers{};
    QPoint at;  // where the button went up, in root coordinates
  };

  // `tray`: the selection owner's window. `clicked` runs for each click; `changed` after the
  // tray took the icon in or let it go, or gave it another size or place.
  XEmbedTrayIcon(std::shared_ptr<XEventPump> connection, unsigned long tray,
                 std::function<void(const Click&)> clicked, std::function<void()> changed);
  ~XEmbedTrayIcon();
  XEmbedTrayIcon(const XEmbedTrayIcon&) = delete;
  XEmbedTrayIcon& operator=(const XEmbedTrayIcon&) = delete;

  unsigned long window() const { return window_; }
  unsigned long tray() const { return tray_; }
  // The tray has taken the window in (it is a child of the tray's, and shown).
  bool docked() const { return docked_ && mapped_; }
  // The window's size, as the tray made it (the size asked for until it does).
  QSize size() const { return size_; }
  // Where the icon is, in root coordinates; empty while it is not docked.
  QRect geometry() const;
  // Drawn into the window (scaled to fit, centred, when its size differs); kept for every
  // exposure. Premultiplied or not: any format.
  void setImage(const QImage& image);

 private:
  void handleEvent(XEvent& event);
  void draw();

  std::shared_ptr<XEventPump> connection_;
  unsigned long tray_;
  std::function<void(const Click&)> clicked_;
  std::function<void()> changed_;
  std::uint64_t listener_ = 0;
  unsigned long window_ = 0;
  unsigned long colormap_ = 0;
  void* visual_ = nullptr;  // the window's Visual
  bool argb_ = false;       // the window's visual has an alpha channel
  bool docked_ = false;
  bool mapped_ = false;
  QSize size_{22, 22};
  QImage image_;
  unsigned int pressed_ = 0;  // the X button pressed on the icon, 0 when none
};

}  // namespace orvane::platform::desktop

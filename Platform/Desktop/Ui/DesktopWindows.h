#pragma once

#include <QImage>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Platform/Displays.h"
#include "Platform/GpuLayers.h"
#include "Platform/Windows.h"

class QWindow;

namespace orvane::platform::desktop {

class DesktopWindow;
class DesktopWindows;
class OverlayStacking;
class TaskbarPresence;
class XDisplayHandle;
class XEventPump;

// What views and windows share with their window system: it lets them reach it while it lives
// and do nothing once it is gone.
struct DesktopWindowsHub {
  DesktopWindows* owner = nullptr;
  // Pictures that masked views draw through (an overlay the size of a screen repaints at every
  // frame of a fade: fresh buffers would cost more in page faults than the drawing). One pair
  // for all of them, kept while any masked view lives.
  struct MaskScratch {
    QImage picture;
    QImage mask;
    bool inUse = false;
  } maskScratch;
  int maskedViews = 0;
};

// The desktop's windows, views and images, and the "GPU" layer views (painted, no EDR).
class DesktopWindows final : public WindowSystem, public Gpu {
 public:
  // `screens`: the platform's screens (real or simulated): a window's screen is the one its
  // frame overlaps most. Images are looked up in `resources`/images, then `resources`. Ordinary
  // windows are listed in the task bar as `taskbar` says (always, without one).
  DesktopWindows(Screens& screens, XDisplayHandle& x, std::filesystem::path resources,
                 TaskbarPresence* taskbar = nullptr);
  ~DesktopWindows() override;
  DesktopWindows(const DesktopWindows&) = delete;
  DesktopWindows& operator=(const DesktopWindows&) = delete;

  WindowRef createWindow(const WindowInit& init) override;
  ViewRef makeView(const Rect& frame) override;
  ViewRef makeImageView(const Rect& frame, ImageRef image) override;
  ImageRef imageNamed(std::string_view name) override;
  ImageRef bundleImage(std::string_view name) override;
  std::shared_ptr<GpuLayerView> makeLayerView(const Rect& frame) override;

  // The screen with the largest overlap of the rectangle (the first on a tie); null if none.
  ScreenRef screenFor(const Rect& frame) const;
  // Overlays are mapped only while a compositing manager runs; the first refusal is logged.
  bool overlaysCanBeShown();
  // Overrides the compositor check (tests).
  void setCompositorOverride(std::optional<bool> running) { compositorOverride_ = running; }
  // Shows again every window that was wanted but could not be shown (a compositor came).
  void refreshWanted();

  // Windows not closed, oldest first.
  std::vector<std::shared_ptr<DesktopWindow>> liveWindows() const;
  // Whether a window on screen over this frame asks for extended range (a trigger window).
  bool hasEdrRequester(const Rect& screenFrame) const;
  // Called (on the main thread) after anything that may start or end an EDR requester.
  void setEdrRequestersChanged(std::function<void()> handler) { edrChanged_ = std::move(handler); }
  void edrRequestersMayHaveChanged();
  TaskbarPresence* taskbar() const { return taskbar_; }
  // Keeps the overlays above the windows a window manager maps or raises later, through this
  // connection's events. Without it they are raised only as they show.
  void keepOverlaysOnTop(std::shared_ptr<XEventPump> connection);
  // Called after an overlay showed or closed.
  void overlaysMayHaveChanged();
  // Where no window manager hands the keyboard on: the window that has it now, remembered by a
  // window that takes it; and, as a window closes, the focus it held given back to that one.
  unsigned long inputFocusOutside(const QWindow& window);
  void returnInputFocus(const QWindow& closing, unsigned long focusBefore);
  // Reaches this window system while it lives (owner is null afterwards).
  std::weak_ptr<DesktopWindowsHub> hub() const { return hub_; }

 private:
  ImageRef findImage(std::string_view name, const std::vector<std::filesystem::path>& folders);

  Screens& screens_;
  XDisplayHandle& x_;
  std::filesystem::path resources_;
  TaskbarPresence* taskbar_;
  std::unique_ptr<OverlayStacking> overlayStacking_;
  std::shared_ptr<DesktopWindowsHub> hub_;
  std::vector<std::weak_ptr<DesktopWindow>> windows_;
  std::optional<bool> compositorOverride_;
  std::function<void()> edrChanged_;
};

}  // namespace orvane::platform::desktop

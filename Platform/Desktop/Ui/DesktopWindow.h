#pragma once

#include <memory>
#include <string>

#include <QImage>

#include "Platform/Windows.h"

class QObject;
class QPainter;
class QSize;
class QWindow;

namespace orvane::platform::desktop {

class DesktopView;
struct DesktopWindowsHub;

// A platform window as an X11 top-level. A borderless window is an overlay (the trigger windows,
// the ring light, an alert's host), and so is one that ignores the mouse at a level above the
// normal windows (the indicator, Eclipse's shades): left to no window manager, so frameless, on
// every desktop, never focused and listed in no task bar or pager; input passing through, above
// the others (raised again over a managed window that comes above it), and shown only while a
// compositing manager runs (without one its translucency would be drawn opaque black). Without a
// window manager, a window that had the keyboard gives it back as it closes. Any other window is
// an ordinary one the window manager keeps (focus, the task bar, its close key): a titled one
// with the window manager's frame, a closable one without a title bar (the onboarding, which
// draws its own close button) without any frame. The window manager's close (its title bar's
// button, its close key: a WM_DELETE_WINDOW) is the user's close, performClose(), and so ends in
// the program's own close(); Qt never drops the X11 window behind the window's back. The X11
// window is made at the first show and dropped at close; a screen's own button may close the
// window inside its click, so what the window drew with goes at the next turn of the event loop.
class DesktopWindow final : public Window {
 public:
  DesktopWindow(std::shared_ptr<DesktopWindowsHub> hub, const WindowInit& init, Rect frame);
  ~DesktopWindow() override;

  WindowKind kind() const override { return init_.kind; }
  const WindowProps& props() const override { return props_; }
  void setProps(const WindowProps& props) override;
  const std::string& identifier() const override { return identifier_; }
  void setIdentifier(std::string identifier) override { identifier_ = std::move(identifier); }
  Rect frame() const override { return frame_; }
  void setFrame(const Rect& frame, bool display) override;
  // The window manager draws any title bar outside the frame: the content is the whole frame
  // less the toolbar, if the window has one.
  Rect contentRectForFrameRect(const Rect& frame) const override;
  void setContentSize(const Size& size) override;
  void makeKeyAndOrderFront() override;
  void orderFrontRegardless() override;
  void displayIfNeeded() override;
  void close() override;
  void performClose() override;
  // On the screen for real (a wanted overlay without a compositor is not).
  bool isVisible() const override;
  bool isClosed() const override { return closed_; }
  ScreenRef screen() const override;
  double backingScaleFactor() const override;
  std::string savedFrameString() const override;
  ViewRef contentView() const override;
  void setContentView(ViewRef view) override;

  bool isOverlay() const;
  // Gives the window the keyboard (an overlay never takes it).
  void activate();
  // Whether the window was asked to be shown (and not closed since).
  bool isWanted() const { return wanted_ && !closed_; }
  // The X11 window while it exists.
  QWindow* qwindow() const;
  std::shared_ptr<DesktopView> desktopContentView() const { return content_; }
  // Schedules a repaint of the window's content.
  void repaint() const;
  // Shows the window as it was wanted (e.g. once a compositor is there).
  void refresh();
  // A picture of the window's content as it stands, native content (screens) included.
  QImage snapshot() const;
  // A strip of this height across the top of the window, above the content area (a settings
  // window's toolbar); null: none. The content area keeps its size.
  void setToolbar(std::shared_ptr<DesktopView> toolbar, double height);
  const std::shared_ptr<DesktopView>& toolbar() const { return toolbar_; }
  // A left press on the window's background (nothing of its content took it): a window that
  // moves by its background starts a move, which the window manager carries out.
  void backgroundPressed();
  // How many moves a press on the background started.
  int backgroundMoves() const { return backgroundMoves_; }

 private:
  class Surface;
  void show(bool activate);
  void paintContent(QPainter& painter, const QSize& size, bool withNative) const;
  Rect contentBounds() const;
  Rect toolbarBounds() const;
  void apply();

  std::shared_ptr<DesktopWindowsHub> hub_;
  WindowInit init_;
  WindowProps props_;
  std::string identifier_;
  Rect frame_;
  bool wanted_ = false;
  bool closed_ = false;
  std::shared_ptr<DesktopView> content_;
  std::shared_ptr<DesktopView> toolbar_;
  double toolbarHeight_ = 0;
  std::unique_ptr<Surface> surface_;
  int backgroundMoves_ = 0;
  // The X window that had the keyboard when this one took it (0: none known).
  unsigned long focusBefore_ = 0;
  // What a close let go of, until the event loop turns; the releaser cancels that with the window.
  std::unique_ptr<Surface> closedSurface_;
  std::shared_ptr<DesktopView> closedContent_;
  std::unique_ptr<QObject> releaser_;
};

}  // namespace orvane::platform::desktop

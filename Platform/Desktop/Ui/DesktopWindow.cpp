#include "Platform/Desktop/Ui/DesktopWindow.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QSurfaceFormat>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "Platform/Desktop/Ui/DesktopView.h"
#include "Platform/Desktop/Ui/DesktopWindows.h"
#include "Platform/Desktop/Ui/ScreenSpace.h"
#include "Platform/Desktop/X11/TaskbarPresence.h"
#include "Platform/SavedFrameString.h"

namespace orvane::platform::desktop {

namespace {

// The titled bit of a style mask: a window with a title bar and the desktop's frame.
constexpr std::uint32_t kStyleMaskTitled = 1u << 0;

}  // namespace

// The X11 window: paints the window's background and its view tree.
class DesktopWindow::Surface final : public QRasterWindow {
 public:
  explicit Surface(DesktopWindow& owner) : owner_(owner) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) owner_.backgroundPressed();
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    owner_.paintContent(painter, size(), false);
  }

  // Accepted, Qt would destroy the X11 window and leave the platform window believing itself
  // shown. The window system's close is the user's; anything else asking is the program.
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    if (event->spontaneous()) {
      owner_.performClose();
    } else {
      owner_.close();
    }
  }

 private:
  DesktopWindow& owner_;
};

void DesktopWindow::paintContent(QPainter& painter, const QSize& size, bool withNative) const {
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(QRect(QPoint(0, 0), size), Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setOpacity(std::clamp(props_.alphaValue, 0.0, 1.0));
  const auto& bg = props_.backgroundColor;
  painter.fillRect(
      QRect(QPoint(0, 0), size),
      QColor::fromRgbF(static_cast<float>(std::clamp(bg.red, 0.0, 1.0)),
                       static_cast<float>(std::clamp(bg.green, 0.0, 1.0)),
                       static_cast<float>(std::clamp(bg.blue, 0.0, 1.0)),
                       static_cast<float>(std::clamp(props_.opaque ? 1.0 : bg.alpha, 0.0, 1.0))));
  if (content_) content_->paint(painter, frame_.height, withNative);
  if (toolbar_) toolbar_->paint(painter, frame_.height, withNative);
}

QImage DesktopWindow::snapshot() const {
  const QSize size(static_cast<int>(std::ceil(frame_.width)), static_cast<int>(std::ceil(frame_.height)));
  QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paintContent(painter, size, true);
  return image;
}

DesktopWindow::DesktopWindow(std::shared_ptr<DesktopWindowsHub> hub, const WindowInit& init, Rect frame)
    : hub_(std::move(hub)), init_(init), frame_(frame) {
  props_.styleMask = init.styleMask;
  content_ = std::make_shared<DesktopView>(hub_, DesktopView::Kind::Plain, contentBounds());
  content_->window_ = this;
}

DesktopWindow::~DesktopWindow() {
  // No handlers run here: whoever set them may be gone already.
  if (content_) content_->forgetWindow();
  if (toolbar_) toolbar_->forgetWindow();
}

bool DesktopWindow::isOverlay() const {
  return props_.styleMask == kStyleMaskBorderless ||
         (props_.ignoresMouseEvents && props_.level > kWindowLevelNormal);
}

QWindow* DesktopWindow::qwindow() const {
  return surface_.get();
}

void DesktopWindow::setProps(const WindowProps& props) {
  props_ = props;
  apply();
}

void DesktopWindow::setFrame(const Rect& frame, bool) {
  frame_ = frame;
  if (toolbar_) toolbar_->setFrame(toolbarBounds());
  if (content_) content_->setFrame(contentBounds());
  apply();
  if (hub_->owner != nullptr) hub_->owner->edrRequestersMayHaveChanged();
}

void DesktopWindow::setContentSize(const Size& size) {
  setFrame({frame_.x, frame_.y, size.width, size.height + toolbarHeight_}, true);
}

Rect DesktopWindow::contentRectForFrameRect(const Rect& frame) const {
  return {frame.x, frame.y, frame.width, std::max(frame.height - toolbarHeight_, 0.0)};
}

Rect DesktopWindow::contentBounds() const {
  return {0, 0, frame_.width, std::max(frame_.height - toolbarHeight_, 0.0)};
}

Rect DesktopWindow::toolbarBounds() const {
  return {0, std::max(frame_.height - toolbarHeight_, 0.0), frame_.width, toolbarHeight_};
}

void DesktopWindow::setToolbar(std::shared_ptr<DesktopView> toolbar, double height) {
  if (toolbar_) toolbar_->setWindow(nullptr);
  const double contentHeight = frame_.height - toolbarHeight_;
  toolbar_ = std::move(toolbar);
  toolbarHeight_ = toolbar_ ? height : 0;
  // The content keeps its size: the window grows by the toolbar.
  frame_.height = contentHeight + toolbarHeight_;
  if (toolbar_) {
    toolbar_->removeFromSuperview();
    toolbar_->frame_ = toolbarBounds();
    if (!closed_) toolbar_->setWindow(this);
  }
  setFrame(frame_, true);
}

void DesktopWindow::makeKeyAndOrderFront() {
  show(true);
}

void DesktopWindow::orderFrontRegardless() {
  show(false);
}

void DesktopWindow::displayIfNeeded() {
  repaint();
}

void DesktopWindow::show(bool activate) {
  if (closed_) {
    // A window kept after its close (the settings window) may be shown again.
    if (props_.releasedWhenClosed) return;
    closed_ = false;
    if (content_) content_->setWindow(this);
    if (toolbar_) toolbar_->setWindow(this);
  }
  wanted_ = true;
  refresh();
  if (activate) this->activate();
}

void DesktopWindow::activate() {
  // Overlays never take the keyboard: on X11 they would steal the user's typing.
  if (isOverlay() || !surface_) return;
  if (hub_->owner != nullptr) {
    // Asked again while it has the keyboard: the window before it stays the one to give it back to.
    if (const unsigned long focus = hub_->owner->inputFocusOutside(*surface_); focus != 0)
      focusBefore_ = focus;
  }
  surface_->requestActivate();
}

void DesktopWindow::refresh() {
  if (!isWanted() || hub_->owner == nullptr) return;
  if (isOverlay() && !hub_->owner->overlaysCanBeShown()) return;
  if (!surface_) {
    surface_ = std::make_unique<Surface>(*this);
    QSurfaceFormat format = surface_->format();
    format.setAlphaBufferSize(8);
    surface_->setFormat(format);
  }
  apply();
  if (auto* taskbar = hub_->owner->taskbar(); taskbar != nullptr && !isOverlay()) taskbar->prepare(*surface_);
  surface_->show();
  surface_->raise();
  if (isOverlay()) hub_->owner->overlaysMayHaveChanged();
  hub_->owner->edrRequestersMayHaveChanged();
}

void DesktopWindow::apply() {
  if (!surface_) return;
  Qt::WindowFlags flags = Qt::Window;
  if (isOverlay()) {
    // Left to no window manager: on every desktop, above the rest, never focused.
    flags |= Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
             Qt::WindowTransparentForInput | Qt::WindowStaysOnTopHint | Qt::Tool;
  } else {
    if ((props_.styleMask & kStyleMaskTitled) == 0) flags |= Qt::FramelessWindowHint;
    if (props_.level > 0) flags |= Qt::WindowStaysOnTopHint;
    if (props_.ignoresMouseEvents) flags |= Qt::WindowTransparentForInput;
  }
  if (surface_->flags() != flags) surface_->setFlags(flags);
  const std::string& title = props_.title.empty() ? identifier_ : props_.title;
  if (!title.empty()) surface_->setTitle(QString::fromStdString(title));
  const QRect geometry = ScreenSpace::current().toDesktopPixels(frame_);
  // A window without the resizable style keeps the size the program gives it: the window
  // manager is told so, since the content would not follow a size the user drags.
  constexpr int kUnboundedSize = (1 << 24) - 1;  // a QWindow's own default maximum
  const bool fixedSize = !isOverlay() && (props_.styleMask & kStyleMaskResizable) == 0;
  const QSize minimum = fixedSize ? geometry.size() : QSize(0, 0);
  const QSize maximum = fixedSize ? geometry.size() : QSize(kUnboundedSize, kUnboundedSize);
  if (surface_->minimumSize() != minimum) surface_->setMinimumSize(minimum);
  if (surface_->maximumSize() != maximum) surface_->setMaximumSize(maximum);
  if (surface_->geometry() != geometry) surface_->setGeometry(geometry);
  if (content_) content_->placeNativeContent();
  if (toolbar_) toolbar_->placeNativeContent();
  surface_->update();
}

void DesktopWindow::backgroundPressed() {
  if (!props_.movableByWindowBackground || isOverlay() || !surface_) return;
  ++backgroundMoves_;
  surface_->startSystemMove();
}

void DesktopWindow::repaint() const {
  if (surface_ && surface_->isVisible()) surface_->update();
}

void DesktopWindow::close() {
  if (closed_) return;
  closed_ = true;
  wanted_ = false;
  // The content view leaves the window: whatever it runs for the window (a render timer)
  // hears that it moved to no window. Native content leaves the X11 window before it goes.
  closedContent_ = std::move(content_);
  if (closedContent_) closedContent_->setWindow(nullptr);
  if (toolbar_) toolbar_->setWindow(nullptr);
  closedSurface_ = std::move(surface_);
  if (closedSurface_) {
    // Still on the screen: the focus it holds goes back while it is there to be seen holding it.
    if (!isOverlay() && hub_->owner != nullptr) hub_->owner->returnInputFocus(*closedSurface_, focusBefore_);
    closedSurface_->hide();
  }
  focusBefore_ = 0;
  // A screen's button that closed its window is still inside its click: the screen and the X11
  // window go once it is over.
  if (!releaser_) releaser_ = std::make_unique<QObject>();
  QTimer::singleShot(0, releaser_.get(), [this] {
    closedSurface_.reset();
    closedContent_.reset();
  });
  if (hub_->owner != nullptr) {
    if (isOverlay()) hub_->owner->overlaysMayHaveChanged();
    hub_->owner->edrRequestersMayHaveChanged();
  }
}

void DesktopWindow::performClose() {
  if (closed_) return;
  // The screen may end itself first, as its own close button does (closing the window).
  if (const auto content = content_) content->closeRequested();
  if (!closed_) close();
}

bool DesktopWindow::isVisible() const {
  return !closed_ && surface_ && surface_->isVisible();
}

ScreenRef DesktopWindow::screen() const {
  return hub_->owner != nullptr ? hub_->owner->screenFor(frame_) : nullptr;
}

double DesktopWindow::backingScaleFactor() const {
  if (auto s = screen()) return s->backingScaleFactor();
  return 1.0;
}

std::string DesktopWindow::savedFrameString() const {
  Rect screenRect;
  if (auto s = screen()) screenRect = s->visibleFrame();
  return platform::savedFrameString(frame_, screenRect);
}

ViewRef DesktopWindow::contentView() const {
  return content_;
}

void DesktopWindow::setContentView(ViewRef view) {
  auto next = std::dynamic_pointer_cast<DesktopView>(view);
  // The view a close let go of, given back: this window holds it again, as its content.
  if (next && next == closedContent_) closedContent_.reset();
  if (next == content_) return;
  if (auto old = std::move(content_)) old->setWindow(nullptr);
  if (next) {
    next->removeFromSuperview();
    if (next->window_ != nullptr && next->window_ != this) next->window_->content_.reset();
    next->frame_ = contentBounds();
    content_ = next;
    if (!closed_) next->setWindow(this);
  }
  repaint();
  if (hub_->owner != nullptr) hub_->owner->edrRequestersMayHaveChanged();
}

}  // namespace orvane::platform::desktop

/*
 * Implements the nodes of a window's view tree, whose frames are kept in superview coordinates
 * with y up; rectInWindow and paint flip them to Qt's y down by measuring from the containing
 * height. Adding or removing a subview pushes the window pointer down the whole subtree through
 * setWindow, which places native content and runs the moved and layout handlers, while
 * forgetWindow and the destructor clear it without running handlers. Painting recurses from paint,
 * which applies position and faded alpha, into paintContent, or into paintMasked, which flattens
 * the view into offscreen images shared through the hub. GPU layer views keep the last clear
 * colour they presented and report extended range up to the hub's owner.
 */
#include "Platform/Desktop/Ui/DesktopView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <string>

#include "Platform/Desktop/Ui/DesktopImage.h"
#include "Platform/Desktop/Ui/DesktopShapeLayers.h"
#include "Platform/Desktop/Ui/DesktopWindow.h"
#include "Platform/Desktop/Ui/DesktopWindows.h"
#include "Platform/Desktop/Ui/NativeContent.h"

namespace orvane::platform::desktop {

namespace {

// Each channel is clamped to 0..1, so a presented red of 1.5 shows as full red; whether range
// above 1.0 was asked for is tracked apart from this.
QColor shown(const Rgba& c) {
  auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
  return QColor::fromRgbF(static_cast<float>(unit(c.red)), static_cast<float>(unit(c.green)),
                          static_cast<float>(unit(c.blue)), static_cast<float>(unit(c.alpha)));
}

// The blend modes of the system's layers that a view tree here can show.
QPainter::CompositionMode compositionMode(const std::string& filter) {
  // Names are matched exactly; any other name, or an empty one, paints with ordinary source-over.
  if (filter == "softLightBlendMode") return QPainter::CompositionMode_SoftLight;
  if (filter == "multiplyBlendMode") return QPainter::CompositionMode_Multiply;
  return QPainter::CompositionMode_SourceOver;
}

}  // namespace

DesktopView::DesktopView(std::shared_ptr<DesktopWindowsHub> hub, Kind kind, Rect frame, ImageRef image)
    : hub_(std::move(hub)),
      kind_(kind),
      frame_(frame),
      image_(std::move(image)),
      alpha_(1.0, FadeAnimation::Curve::Linear, [this] { repaint(); }) {
  // A GPU layer view always has a layer, so its layer style's background colour is drawn.
  if (kind_ == Kind::GpuLayer) wantsLayer_ = true;
}

DesktopView::~DesktopView() {
  // Gives back this view's share of hub_->maskedViews, so the shared mask pictures are freed once
  // no masked view is left.
  if (mask_) forgetMask();
  for (auto& sub : subviews_) {
    // Subviews held elsewhere are detached without their moved handlers running, and their native
    // content is hidden.
    sub->superview_ = nullptr;
    sub->forgetWindow();
  }
}

void DesktopView::repaint() const {
  if (window_ != nullptr) window_->repaint();
}

void DesktopView::edrMayHaveChanged() const {
  // Only a view inside a window, with a hub owner present, makes the owner recount.
  if (window_ != nullptr && hub_->owner != nullptr) hub_->owner->edrRequestersMayHaveChanged();
}

void DesktopView::setFrame(const Rect& frame) {
  frame_ = frame;
  // The layout handler runs before placing, so native content is placed over any subview frames
  // the handler sets.
  if (layoutHandler_) layoutHandler_();
  placeNativeContent();
  repaint();
}

void DesktopView::layoutSubtreeIfNeeded() {
  if (native_) native_->layout();
  for (auto& sub : subviews_) sub->layoutSubtreeIfNeeded();
}

Size DesktopView::fittingSize() const {
  return native_ ? native_->fittingSize() : Size{0, 0};
}

Size DesktopView::intrinsicContentSize() const {
  if (!native_) return {-1, -1};
  const Size fitting = native_->fittingSize();
  // A fitting size with a zero side counts as none: -1 on both sides means no intrinsic size.
  return fitting.width > 0 && fitting.height > 0 ? fitting : Size{-1, -1};
}

void DesktopView::setContentSizeRequestHandler(std::function<void(Size)> handler) {
  sizeRequestHandler_ = std::move(handler);
  if (native_) native_->setSizeRequestHandler(sizeRequestHandler_);
}

void DesktopView::setNativeContent(std::shared_ptr<NativeContent> content) {
  // The old native content is hidden before it is replaced.
  if (native_) native_->place(nullptr, {}, {});
  native_ = std::move(content);
  if (native_) {
    native_->setSizeRequestHandler(sizeRequestHandler_);
    // The handler is stored in the native content this view owns, so a strong capture would form a
    // cycle that keeps the view alive.
    std::weak_ptr<DesktopView> weak = weak_from_this();
    native_->setBackgroundPressHandler([weak] {
      const auto view = weak.lock();
      if (view && view->window_ != nullptr) view->window_->backgroundPressed();
    });
  }
  placeNativeContent();
}

QRectF DesktopView::rectInWindow() const {
  if (superview_ == nullptr) {
    const double height = window_ != nullptr ? window_->frame().height : frame_.height;
    // A root view flips against the window's height, or its own when it has no window: window 400
    // high, frame y 0 and height 100 gives a top of 300.
    return {frame_.x, height - frame_.y - frame_.height, frame_.width, frame_.height};
  }
  const QRectF super = superview_->rectInWindow();
  // Flips inside the superview's rectangle, then offsets by its top: super top 300 height 100,
  // child y 10 height 20 gives 300+100-10-20 = 370.
  return {super.x() + frame_.x, super.y() + super.height() - frame_.y - frame_.height, frame_.width, frame_.height};
}

void DesktopView::placeNativeContent() {
  if (native_) {
    QWindow* surface = window_ != nullptr ? window_->qwindow() : nullptr;
    if (surface == nullptr) {
      native_->place(nullptr, {}, {});
    } else {
      const auto& props = window_->props();
      const auto& bg = props.backgroundColor;
      native_->place(surface, rectInWindow().toAlignedRect(),
                     shown({bg.red, bg.green, bg.blue, props.opaque ? 1.0 : bg.alpha}));
    }
  }
  for (auto& sub : subviews_) sub->placeNativeContent();
}

void DesktopView::setLayerStyle(const LayerStyle& style) {
  layerStyle_ = style;
  repaint();
}

void DesktopView::setAlpha(double alpha) {
  alpha_.set(alpha);
}

void DesktopView::animateAlpha(double target, Ticks duration) {
  alpha_.animate(target, duration);
}

void DesktopView::addSubview(ViewRef view) {
  auto sub = std::dynamic_pointer_cast<DesktopView>(view);
  if (!sub || sub.get() == this) return;
  // Detaching first keeps a view in at most one subviews_ list.
  sub->removeFromSuperview();
  sub->superview_ = this;
  subviews_.push_back(sub);
  sub->setWindow(window_);
  repaint();
  sub->edrMayHaveChanged();
}

void DesktopView::removeFromSuperview() {
  if (superview_ == nullptr) return;
  // Holds the view alive: erasing it from the superview's list may drop its last owner mid-call.
  auto self = shared_from_this();
  const auto* old = superview_;
  std::erase(superview_->subviews_, self);
  superview_ = nullptr;
  old->repaint();
  old->edrMayHaveChanged();
  // Clearing the window last lets the old superview repaint first; the moved handler then hears of
  // no window.
  setWindow(nullptr);
}

std::vector<ViewRef> DesktopView::subviews() const {
  return {subviews_.begin(), subviews_.end()};
}

Window* DesktopView::window() const {
  return window_;
}

void DesktopView::setWindow(DesktopWindow* window) {
  // The recursion runs even when unchanged, so subviews whose window differs catch up; handlers
  // run only on a change.
  const bool moved = window_ != window;
  window_ = window;
  for (auto& sub : subviews_) sub->setWindow(window);
  if (!moved) return;
  if (native_) placeNativeContent();
  if (movedHandler_) movedHandler_(window);
  if (window != nullptr && layoutHandler_) layoutHandler_();
}

void DesktopView::closeRequested() const {
  if (!closeRequestHandler_) return;
  // A copy, so the handler may replace or clear closeRequestHandler_ while it runs.
  const auto handler = closeRequestHandler_;
  handler();
}

void DesktopView::forgetWindow() {
  window_ = nullptr;
  if (native_) native_->place(nullptr, {}, {});
  for (auto& sub : subviews_) sub->forgetWindow();
}

void DesktopView::configureLayer(const LayerConfig& config) {
  layerConfig_ = config;
  repaint();
  edrMayHaveChanged();
}

bool DesktopView::presentClear(const Rgba& clear, std::string_view) {
  // Views that are no GPU layer, or whose drawable has a side under 1, present nothing and count
  // no frame.
  if (kind_ != Kind::GpuLayer || drawableSize_.width < 1 || drawableSize_.height < 1) return false;
  ++presentedFrames_;
  const bool wasExtended = requestsExtendedRange();
  // Sticky: once any colour component above 1.0 was presented, the view stays extended.
  presentedExtended_ = presentedExtended_ || clear.red > 1.0 || clear.green > 1.0 || clear.blue > 1.0;
  // The same colour again changes nothing on screen: no repaint, no work.
  if (presented_ != clear) {
    presented_ = clear;
    repaint();
  }
  // Tells the owner only when the subtree's request turns from false to true.
  if (!wasExtended && requestsExtendedRange()) edrMayHaveChanged();
  return true;
}

bool DesktopView::requestsExtendedRange() const {
  // A layer that wants extended range but has presented only colours up to 1.0 asks for nothing
  // here; any subview that asks makes this true.
  if (layerConfig_.wantsExtendedDynamicRangeContent && presentedExtended_) return true;
  return std::any_of(subviews_.begin(), subviews_.end(), [](const auto& s) { return s->requestsExtendedRange(); });
}

void DesktopView::paint(QPainter& painter, double superHeight, bool withNative) const {
  // A fully faded view paints nothing, its subviews included.
  if (alpha_.shown() <= 0) return;
  const QRectF rect(frame_.x, superHeight - frame_.y - frame_.height, frame_.width, frame_.height);
  painter.save();
  painter.translate(rect.topLeft());
  // Opacity multiplies down the tree: 0.5 over 0.5 paints at 0.25.
  painter.setOpacity(painter.opacity() * std::clamp(alpha_.shown(), 0.0, 1.0));
  if (mask_) {
    paintMasked(painter, withNative);
  } else {
    paintContent(painter, withNative);
  }
  painter.restore();
}

void DesktopView::paintContent(QPainter& painter, bool withNative) const {
  const QRectF bounds(0, 0, frame_.width, frame_.height);
  if (wantsLayer_ && layerStyle_.backgroundColor) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(shown(*layerStyle_.backgroundColor));
    // The radius is capped at half the smaller side: 100 by 40 with radius 30 draws 20.
    const double radius = std::min({layerStyle_.cornerRadius, bounds.width() / 2, bounds.height() / 2});
    if (radius > 0) {
      painter.setRenderHint(QPainter::Antialiasing);
      painter.drawRoundedRect(bounds, radius, radius);
    } else {
      painter.drawRect(bounds);
    }
  }
  if (auto* image = dynamic_cast<DesktopImage*>(image_.get())) image->draw(painter, bounds);
  if (kind_ == Kind::GpuLayer && presented_) {
    painter.save();
    painter.setClipRect(bounds);
    painter.setOpacity(painter.opacity() * std::clamp(layerConfig_.opacity, 0.0, 1.0));
    painter.setCompositionMode(compositionMode(layerConfig_.compositingFilter));
    const QRectF layer(layerFrame_.x, frame_.height - layerFrame_.y - layerFrame_.height, layerFrame_.width,
                       layerFrame_.height);
    // An empty layer frame fills the whole bounds; otherwise the layer frame, flipped within the
    // view, is clipped to them.
    painter.fillRect(layer.isEmpty() ? bounds : layer.intersected(bounds), shown(*presented_));
    painter.restore();
  }
  if (withNative && native_) native_->render(painter, bounds);
  for (const auto& sub : subviews_) sub->paint(painter, frame_.height, withNative);
  // Order from bottom to top: background, image, presented colour, native content, subviews, shape
  // layers.
  for (const auto& layer : shapeLayers_) layer->paint(painter, frame_.height);
}

void DesktopView::paintMasked(QPainter& painter, bool withNative) const {
  const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  // Pixel sizes round up at the device ratio: 10.5 wide at ratio 2 gives 21.
  const QSize pixels(static_cast<int>(std::ceil(frame_.width * ratio)), static_cast<int>(std::ceil(frame_.height * ratio)));
  if (pixels.isEmpty()) return;
  // The shared pictures, unless a masked view inside this one uses them now.
  auto& scratch = hub_->maskScratch;
  QImage ownPicture, ownMask;
  // A masked view painting inside another finds the scratch in use and takes images of its own, so
  // the outer picture is not overwritten mid-paint.
  const bool shared = !scratch.inUse;
  QImage& picture = shared ? scratch.picture : ownPicture;
  QImage& mask = shared ? scratch.mask : ownMask;
  scratch.inUse = true;
  auto blank = [&](QImage& image) {
    // Images are reused while size and ratio match, and only cleared.
    if (image.size() != pixels || image.devicePixelRatio() != ratio) {
      image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(ratio);
    }
    image.fill(Qt::transparent);
  };
  // The view on its own, so that its layers' blend modes meet nothing of what lies below.
  blank(picture);
  {
    QPainter own(&picture);
    paintContent(own, withNative);
  }
  blank(mask);
  {
    QPainter drawn(&mask);
    mask_->paint(drawn, frame_.height, withNative);
  }
  {
    QPainter weigh(&picture);
    // DestinationIn keeps the picture's pixels weighted by the alpha the mask drew.
    weigh.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    weigh.drawImage(QPointF(0, 0), mask);
  }
  painter.save();
  // The blend mode comes from the first GPU layer at or below this view that names one.
  painter.setCompositionMode(compositionMode(compositingFilter()));
  painter.drawImage(QRectF(0, 0, frame_.width, frame_.height), picture);
  painter.restore();
  if (shared) scratch.inUse = false;
}

std::string DesktopView::compositingFilter() const {
  // Search is depth first; the first non-empty filter wins.
  if (kind_ == Kind::GpuLayer && !layerConfig_.compositingFilter.empty()) return layerConfig_.compositingFilter;
  for (const auto& sub : subviews_) {
    if (auto filter = sub->compositingFilter(); !filter.empty()) return filter;
  }
  return {};
}

void DesktopView::setMaskView(ViewRef mask) {
  auto next = std::dynamic_pointer_cast<DesktopView>(mask);
  // Only gaining a first mask counts; swapping one mask for another keeps the count.
  if (next && !mask_) ++hub_->maskedViews;
  if (!next && mask_) forgetMask();
  mask_ = std::move(next);
  repaint();
}

void DesktopView::forgetMask() {
  if (--hub_->maskedViews == 0) hub_->maskScratch = {};
}

void DesktopView::addShapeLayer(std::shared_ptr<DesktopShapeLayer> layer) {
  // Shape layers no longer attached are dropped whenever a new one is added.
  std::erase_if(shapeLayers_, [](const auto& l) { return !l->isAttached(); });
  shapeLayers_.push_back(std::move(layer));
  repaint();
}

}  // namespace orvane::platform::desktop

/*
 * Implements container layers that draw one filled ring over a desktop view. The setters store
 * frame, ring or attachment and ask the host to repaint its layers. Opacity runs through a
 * FadeAnimation, each of whose steps repaints too. The host is held weakly, so a layer that
 * outlives its view simply stops asking.
 */
#include "Platform/Desktop/Ui/DesktopShapeLayers.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "Platform/Desktop/Ui/DesktopView.h"

namespace orvane::platform::desktop {

DesktopShapeLayer::DesktopShapeLayer(std::weak_ptr<DesktopView> host)
    : host_(std::move(host)), opacity_(1.0, FadeAnimation::Curve::EaseInOut, [this] { repaint(); }) {}

DesktopShapeLayer::~DesktopShapeLayer() = default;

void DesktopShapeLayer::repaint() const {
  if (auto host = host_.lock()) host->repaintLayers();
}

void DesktopShapeLayer::setFrame(const Rect& frame) {
  frame_ = frame;
  repaint();
}

void DesktopShapeLayer::setRing(const std::optional<RingShape>& ring) {
  ring_ = ring;
  repaint();
}

void DesktopShapeLayer::setOpacity(double opacity, Ticks animation) {
  opacity_.animate(opacity, animation);
}

void DesktopShapeLayer::removeFromSuperlayer() {
  // Only clears the flag: paint draws nothing from then on.
  attached_ = false;
  repaint();
}

void DesktopShapeLayer::paint(QPainter& painter, double hostHeight) const {
  if (!attached_ || !ring_ || opacity_.shown() <= 0) return;
  const RingShape& r = *ring_;
  // Both rectangles in the layer's coordinates (y up) to the host's (y down).
  auto toHost = [&](const Rect& rect) {
    // For example, a frame at y 10, a rect at y 5 that is 20 high, and a host 100 high give a top
    // of 100 - 10 - 5 - 20 = 65.
    return QRectF(frame_.x + rect.x, hostHeight - frame_.y - rect.y - rect.height, rect.width, rect.height);
  };
  QPainterPath path;
  // Even-odd filling turns the inner rectangle into a hole, so only the band between the two
  // rectangles is filled.
  path.setFillRule(Qt::OddEvenFill);
  path.addRoundedRect(toHost(r.outer), r.outerCornerRadius, r.outerCornerRadius);
  path.addRoundedRect(toHost(r.inner), r.innerCornerRadius, r.innerCornerRadius);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Multiplies with the painter's own opacity. The clamp keeps an overshooting fade within 0 to 1.
  painter.setOpacity(painter.opacity() * std::clamp(opacity_.shown(), 0.0, 1.0));
  auto unit = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); };
  painter.fillPath(path, QColor::fromRgbF(unit(r.fill.red), unit(r.fill.green), unit(r.fill.blue), unit(r.fill.alpha)));
  painter.restore();
}

ShapeLayerRef DesktopShapeLayers::addContainerLayer(View& host) {
  auto* view = dynamic_cast<DesktopView*>(&host);
  // Only a DesktopView that has a layer can take one; any other view gets null.
  if (view == nullptr || !view->hasLayer()) return nullptr;
  auto layer = std::make_shared<DesktopShapeLayer>(view->weak_from_this());
  view->addShapeLayer(layer);
  return layer;
}

}  // namespace orvane::platform::desktop

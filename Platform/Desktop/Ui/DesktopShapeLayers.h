#pragma once

#include <memory>
#include <optional>

#include "Platform/Desktop/Ui/FadeAnimation.h"
#include "Platform/ShapeLayers.h"

class QPainter;

namespace orvane::platform::desktop {

class DesktopView;

// A container layer on a desktop view: it holds at most one ring and fades as a whole; the view
// paints it above its content and subviews. Coordinates are y up, the ring's in the layer's own.
class DesktopShapeLayer final : public ShapeLayer {
 public:
  explicit DesktopShapeLayer(std::weak_ptr<DesktopView> host);
  ~DesktopShapeLayer() override;

  Rect frame() const override { return frame_; }
  void setFrame(const Rect& frame) override;
  void setRing(const std::optional<RingShape>& ring) override;
  std::optional<RingShape> ring() const override { return ring_; }
  double opacity() const override { return opacity_.target(); }
  void setOpacity(double opacity, Ticks animation = Ticks{0}) override;
  void removeFromSuperlayer() override;
  bool isAttached() const override { return attached_; }

  // `hostHeight`: the height of the host view (the layer's frame is in its coordinates).
  void paint(QPainter& painter, double hostHeight) const;
  double shownOpacity() const { return opacity_.shown(); }

 private:
  void repaint() const;

  std::weak_ptr<DesktopView> host_;
  Rect frame_{};
  std::optional<RingShape> ring_;
  bool attached_ = true;
  FadeAnimation opacity_;
};

class DesktopShapeLayers final : public ShapeLayers {
 public:
  ShapeLayerRef addContainerLayer(View& host) override;
};

}  // namespace orvane::platform::desktop

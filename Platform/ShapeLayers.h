#pragma once

#include <memory>
#include <optional>

#include "Platform/Geometry.h"
#include "Platform/Time.h"
#include "Platform/Windows.h"

namespace orvane::platform {

// A ring: the band between two rounded rectangles, filled with the even-odd rule.
struct RingShape {
  Rect outer{};
  double outerCornerRadius = 0;
  Rect inner{};
  double innerCornerRadius = 0;
  Rgba fill = Rgba::white();
  friend bool operator==(const RingShape&, const RingShape&) = default;
};

// A container layer added to a view's layer: it does not clip to its bounds, holds at most one
// ring shape, and fades as a whole through its opacity. Main loop only.
class ShapeLayer {
 public:
  virtual ~ShapeLayer() = default;

  virtual Rect frame() const = 0;
  virtual void setFrame(const Rect& frame) = 0;
  // Replaces the shape sublayer (nullopt: removes every sublayer).
  virtual void setRing(const std::optional<RingShape>& ring) = 0;
  virtual std::optional<RingShape> ring() const = 0;

  // Reads the target at once; with a duration the change animates (ease in, ease out).
  virtual double opacity() const = 0;
  virtual void setOpacity(double opacity, Ticks animation = Ticks{0}) = 0;

  // Takes the layer off its view; it draws nothing afterwards.
  virtual void removeFromSuperlayer() = 0;
  virtual bool isAttached() const = 0;
};

using ShapeLayerRef = std::shared_ptr<ShapeLayer>;

class ShapeLayers {
 public:
  virtual ~ShapeLayers() = default;
  // A new container layer on the view's layer; null when the view has no layer.
  virtual ShapeLayerRef addContainerLayer(View& host) = 0;
};

}  // namespace orvane::platform

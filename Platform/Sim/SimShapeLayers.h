#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Platform/ShapeLayers.h"
#include "Platform/Sim/SimMainLoop.h"
#include "Platform/Sim/SimTrace.h"

namespace orvane::sim {

struct OpacityAnimation {
  double from = 1;
  double target = 1;
  Ticks duration{0};
  Ticks startedAt{0};
};

class SimShapeLayer final : public platform::ShapeLayer {
 public:
  SimShapeLayer(SimMainLoop& loop, const platform::View* host) : loop_(loop), host_(host) {}

  platform::Rect frame() const override { return frame_; }
  void setFrame(const platform::Rect& frame) override { frame_ = frame; }
  void setRing(const std::optional<platform::RingShape>& ring) override;
  std::optional<platform::RingShape> ring() const override { return ring_; }
  double opacity() const override { return opacity_; }
  void setOpacity(double opacity, Ticks animation) override;
  void removeFromSuperlayer() override { attached_ = false; }
  bool isAttached() const override { return attached_; }

  // For tests
  const platform::View* host() const { return host_; }
  // How often the shape sublayer was replaced (or removed).
  int ringChanges() const { return ringChanges_; }
  const std::optional<OpacityAnimation>& lastAnimation() const { return lastAnimation_; }
  // The opacity on screen now: an animation moves linearly from its start to its target.
  double presentedOpacity() const;

 private:
  SimMainLoop& loop_;
  const platform::View* host_;
  platform::Rect frame_{};
  std::optional<platform::RingShape> ring_;
  double opacity_ = 1.0;
  bool attached_ = true;
  int ringChanges_ = 0;
  std::optional<OpacityAnimation> lastAnimation_;
};

using SimShapeLayerRef = std::shared_ptr<SimShapeLayer>;

// The simulated Mac's shape layers. Keeps every layer it made so that tests can find them by
// the view that hosts them.
class SimShapeLayers final : public platform::ShapeLayers {
 public:
  SimShapeLayers(SimMainLoop& loop, SimTrace& trace) : loop_(loop), trace_(trace) {}

  platform::ShapeLayerRef addContainerLayer(platform::View& host) override;

  // The layers still attached to this view, oldest first.
  std::vector<SimShapeLayerRef> layersOn(const platform::View& host) const;
  // Every layer made, attached or not.
  const std::vector<SimShapeLayerRef>& allLayers() const { return layers_; }
  std::vector<SimShapeLayerRef> attachedLayers() const;

 private:
  SimMainLoop& loop_;
  SimTrace& trace_;
  std::vector<SimShapeLayerRef> layers_;
};

}  // namespace orvane::sim

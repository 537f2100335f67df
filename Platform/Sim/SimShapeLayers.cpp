/*
 * Shape layers that keep their properties in memory; an opacity change can record a linear
 * animation timed by the main loop's virtual clock. SimShapeLayers makes one layer per call and
 * keeps all of them, detached ones too, for tests to query.
 */
#include "Platform/Sim/SimShapeLayers.h"

#include <algorithm>

namespace orvane::sim {

void SimShapeLayer::setRing(const std::optional<platform::RingShape>& ring) {
  ring_ = ring;
  ++ringChanges_;
}

void SimShapeLayer::setOpacity(double opacity, Ticks animation) {
  if (animation > Ticks{0}) {
    // The animation starts from what is on screen now, so a change during a running animation
    // continues from its current value.
    lastAnimation_ = OpacityAnimation{presentedOpacity(), opacity, animation, loop_.monotonic()};
  } else {
    lastAnimation_.reset();
  }
  opacity_ = opacity;
}

double SimShapeLayer::presentedOpacity() const {
  if (!lastAnimation_) return opacity_;
  const Ticks elapsed = loop_.monotonic() - lastAnimation_->startedAt;
  if (elapsed >= lastAnimation_->duration) return opacity_;
  // Linear interpolation; e.g. from 0 to 1 over 200 ms, 50 ms in gives t = 0.25 and opacity 0.25.
  const double t = std::chrono::duration<double>(elapsed) / std::chrono::duration<double>(lastAnimation_->duration);
  return lastAnimation_->from + (lastAnimation_->target - lastAnimation_->from) * t;
}

platform::ShapeLayerRef SimShapeLayers::addContainerLayer(platform::View& host) {
  if (!host.hasLayer()) return nullptr;
  auto layer = std::make_shared<SimShapeLayer>(loop_, &host);
  layers_.push_back(layer);
  trace_.record("layer.add");
  return layer;
}

std::vector<SimShapeLayerRef> SimShapeLayers::layersOn(const platform::View& host) const {
  std::vector<SimShapeLayerRef> out;
  for (const auto& layer : layers_) {
    if (layer->isAttached() && layer->host() == &host) out.push_back(layer);
  }
  return out;
}

std::vector<SimShapeLayerRef> SimShapeLayers::attachedLayers() const {
  std::vector<SimShapeLayerRef> out;
  std::copy_if(layers_.begin(), layers_.end(), std::back_inserter(out),
               [](const auto& layer) { return layer->isAttached(); });
  return out;
}

}  // namespace orvane::sim

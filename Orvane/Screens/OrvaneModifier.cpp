#include "Orvane/Screens/OrvaneModifier.h"

#include "Orvane/Engine/OrvaneMetalView.h"

namespace orvane {

platform::ViewRef OrvaneModifier::apply(platform::ViewRef content) {
  if (isPassThrough() || !content) return content;
  const platform::Rect frame = content->frame();
  const platform::Rect bounds{0, 0, frame.width, frame.height};

  // The group: one compositing unit the size of the content, clipped to its rectangle.
  auto group = windows_.makeView(frame);
  group->setWantsLayer(true);
  content->setFrame(bounds);
  group->addSubview(content);

  // Masked by the content: the overlay shows only where the content is drawn, weighted by its
  // opacity, so the content's transparent regions stay transparent.
  auto overlay = metal_->makeView(bounds);
  overlay->setMaskView(content);
  if (const auto& layer = metal_->sharedLayer()) {
    platform::LayerConfig config = layer->layerConfig();
    config.compositingFilter = kBlendMode;
    layer->configureLayer(config);
  }
  group->addSubview(overlay);
  return group;
}

bool OrvaneModifier::isExtendedRangeLayer(const platform::View& view) const {
  return metal_ != nullptr && metal_->sharedLayer() && &view == metal_->sharedLayer().get();
}

}  // namespace orvane

/*
 * Builds layer-backed views that each host one shared extended-range GPU layer. The layer is made
 * on the first makeView call and configured again on every call before the new view takes it.
 */
#include "Orvane/Engine/OrvaneMetalView.h"

namespace orvane {

OrvaneMetalView::OrvaneMetalView(const platform::Platform& platform)
    : windows_(platform.windows), gpu_(platform.gpu) {}

platform::ViewRef OrvaneMetalView::makeView(const platform::Rect& frame) {
  auto view = windows_.makeView(frame);
  view->setWantsLayer(true);
  // Made only once; later calls reuse it and move it into the newest view.
  if (!sharedLayer_) sharedLayer_ = gpu_.makeLayerView(frame);

  platform::LayerConfig config;
  config.wantsExtendedDynamicRangeContent = true;
  config.pixelFormat = kPixelFormat;
  config.colorSpace = kColorSpace;
  config.framebufferOnly = true;
  config.backgroundColor = platform::Rgba::clear();
  config.opaque = false;
  config.opacity = 0.1;
  sharedLayer_->configureLayer(config);
  sharedLayer_->setLayerFrame(view->bounds());
  sharedLayer_->setDrawableSize(view->frame().size());
  // Far larger than any view, so the layer covers whatever the view grows to.
  sharedLayer_->setLayerFrame({0, 0, 9999, 9999});

  view->addSubview(sharedLayer_);
  // One white clear, with no repeating redraw.
  sharedLayer_->presentClear(platform::Rgba::white(), kCommandBufferLabel);
  return view;
}

}  // namespace orvane

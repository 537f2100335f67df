/*
 * Drives a trigger view's GPU layer. make ties the layer view's layout and window-move handlers
 * back to the view through weak pointers. The constructor configures a float, extended-range,
 * soft-light layer. startRendering sizes the drawable, draws a frame and repeats it on a main-loop
 * timer. Leaving the window or destruction stops the timer.
 */
#include "Orvane/Engine/OrvaneEDRTriggerView.h"

#include <algorithm>

#include "Orvane/Engine/TechnicalLog.h"

namespace orvane {

std::shared_ptr<OrvaneEDRTriggerView> OrvaneEDRTriggerView::make(const platform::Platform& platform,
                                                                 const platform::Rect& frame) {
  std::shared_ptr<OrvaneEDRTriggerView> self(
      new OrvaneEDRTriggerView(platform, platform.gpu.makeLayerView(frame)));
  std::weak_ptr<OrvaneEDRTriggerView> weak = self;
  // The platform view outlives us in its window; its handlers must not keep us alive.
  self->metalLayer_->setLayoutHandler([weak] {
    if (auto view = weak.lock()) view->layout();
  });
  self->metalLayer_->setMovedToWindowHandler([weak](platform::Window* window) {
    if (auto view = weak.lock()) view->movedToWindow(window);
  });
  return self;
}

OrvaneEDRTriggerView::OrvaneEDRTriggerView(const platform::Platform& platform,
                                           std::shared_ptr<platform::GpuLayerView> view)
    : main_(platform.main), screens_(platform.screens), metalLayer_(std::move(view)) {
  metalLayer_->setWantsLayer(true);
  platform::LayerConfig config;
  config.wantsExtendedDynamicRangeContent = true;
  config.pixelFormat = platform::kPixelFormatRGBA16Float;
  config.colorSpace = "kCGColorSpaceExtendedLinearSRGB";
  config.framebufferOnly = true;
  config.opaque = false;
  config.compositingFilter = "softLightBlendMode";
  config.backgroundColor = platform::Rgba::white();
  metalLayer_->configureLayer(config);
  // A 1 x 1 placeholder until layout or startRendering sets the real size from the bounds and the
  // scale.
  metalLayer_->setDrawableSize({1, 1});
}

OrvaneEDRTriggerView::~OrvaneEDRTriggerView() {
  stopRendering();
  // These are cleared after the timer stops, so the layer view keeps no closures that refer to
  // this view.
  metalLayer_->setLayoutHandler(nullptr);
  metalLayer_->setMovedToWindowHandler(nullptr);
}

void OrvaneEDRTriggerView::startRendering() {
  // Returning early keeps a second call from scheduling a second timer.
  if (renderTimer_) return;
  metalLayer_->setLayerFrame(metalLayer_->bounds());
  updateDrawableSize();
  // A failed first frame is only logged; the timer is scheduled anyway and tries again every 0.2
  // s.
  if (!renderFrame()) technicalLogError("could not render Metal EDR trigger for display", windowDisplayId());
  std::weak_ptr<OrvaneEDRTriggerView> weak = weak_from_this();
  renderTimer_ =
      main_.scheduleRepeating(kRenderInterval, platform::RunLoopMode::Common, [weak](platform::Timer&) {
        if (auto view = weak.lock()) view->renderFrame();
      });
}

bool OrvaneEDRTriggerView::renderFrame() {
  if (!metalLayer_->presentClear(kClearColor)) return false;
  // Only the first successful frame is logged, because frames repeat every 0.2 s.
  if (!didLogFirstFrame_) {
    didLogFirstFrame_ = true;
    technicalLog("rendered Metal EDR trigger for display", windowDisplayId(),
                 std::string("edrContent=") +
                     (metalLayer_->layerConfig().wantsExtendedDynamicRangeContent ? "true" : "false"));
  }
  return true;
}

void OrvaneEDRTriggerView::updateDrawableSize() {
  double scale = 1.0;
  if (auto* window = metalLayer_->window()) {
    scale = window->backingScaleFactor();
  } else if (auto main = screens_.mainScreen()) {
    scale = main->backingScaleFactor();
  }
  const platform::Rect bounds = metalLayer_->bounds();
  // Example: bounds of 300 x 200 at scale 2 give 600 x 400; empty bounds still give 1 x 1.
  metalLayer_->setDrawableSize({std::max(scale * bounds.width, 1.0), std::max(scale * bounds.height, 1.0)});
}

void OrvaneEDRTriggerView::layout() {
  metalLayer_->setLayerFrame(metalLayer_->bounds());
  updateDrawableSize();
}

void OrvaneEDRTriggerView::movedToWindow(platform::Window* window) {
  // A null window means the view left its window; moving into a window does not restart rendering.
  if (window == nullptr) stopRendering();
}

void OrvaneEDRTriggerView::stopRendering() {
  // Moving the timer out leaves renderTimer_ null, so isRendering turns false and a later
  // startRendering can schedule again.
  if (auto timer = std::move(renderTimer_)) timer->invalidate();
}

platform::DisplayId OrvaneEDRTriggerView::windowDisplayId() const {
  auto* window = metalLayer_->window();
  if (window == nullptr) return 0;
  auto screen = window->screen();
  if (!screen) return 0;
  return screen->displayId().value_or(0);
}

}  // namespace orvane

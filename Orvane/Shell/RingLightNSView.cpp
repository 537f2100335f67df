/*
 * Builds and drives the view that draws the ring on one screen. make hands the platform view its
 * moved-to-window and layout handlers holding only weak references, so the platform view never
 * keeps this object alive, then adds the container layer. Moving into a window sizes the view to
 * its screen, redraws the ring and starts a repeating pointer check that fades the ring layer.
 * Width and tone changes arrive through applyGated, and cleanup or the destructor stop the timer.
 */
#include "Orvane/Shell/RingLightNSView.h"

namespace orvane {

std::shared_ptr<RingLightNSView> RingLightNSView::make(const platform::Platform& platform, const platform::Rect& frame,
                                                       double borderWidth, double tone) {
  // The constructor is private, so make uses new rather than make_shared.
  std::shared_ptr<RingLightNSView> view(new RingLightNSView(platform, frame, borderWidth, tone));
  std::weak_ptr<RingLightNSView> weak = view;
  view->view_->setMovedToWindowHandler([weak](platform::Window*) {
    if (auto self = weak.lock()) {
      self->updateFrame();
      // startMouseTracking invalidates any earlier timer, so each move to a window leaves a single
      // timer running.
      self->startMouseTracking();
    }
  });
  view->view_->setLayoutHandler([weak] {
    // settingFrame_ is set while applyScreenFrame calls setFrame, so a layout that its own frame
    // change triggers does not run updateFrame again.
    if (auto self = weak.lock(); self && !self->settingFrame_) self->updateFrame();
  });
  view->setupLayers();
  return view;
}

RingLightNSView::RingLightNSView(const platform::Platform& platform, const platform::Rect& frame, double borderWidth,
                                 double tone)
    : platform_(platform), view_(platform.windows.makeView(frame)), borderWidth_(borderWidth), tone_(tone) {}

RingLightNSView::~RingLightNSView() {
  if (mouseTrackingTimer_) mouseTrackingTimer_->invalidate();
  view_->setMovedToWindowHandler(nullptr);
  view_->setLayoutHandler(nullptr);
}

platform::ScreenRef RingLightNSView::currentScreen() const {
  if (platform::Window* window = view_->window()) {
    if (auto screen = window->screen()) return screen;
  }
  // With no window yet (as right after make), the main screen's size is used.
  return platform_.screens.mainScreen();
}

void RingLightNSView::setupLayers() {
  view_->setWantsLayer(true);
  view_->setLayerStyle(platform::LayerStyle{.backgroundColor = platform::Rgba::clear()});
  ringLightLayer_ = platform_.shapeLayers.addContainerLayer(*view_);
  // Without any screen the layer stays empty until a later updateFrame draws the ring.
  if (!applyScreenFrame()) return;
  updateRingPath();
}

bool RingLightNSView::applyScreenFrame() {
  const auto screen = currentScreen();
  if (!screen) return false;
  const platform::Size size = screen->frame().size();
  const platform::Rect frame{0, 0, size.width, size.height};
  // The frame is set only when it differs, so a layout pass does not set it again.
  if (view_->frame() != frame) {
    settingFrame_ = true;
    view_->setFrame(frame);
    settingFrame_ = false;
  }
  return true;
}

void RingLightNSView::updateFrame() {
  if (!applyScreenFrame()) return;
  updateRingPath();
}

void RingLightNSView::updateRingPath() {
  if (!ringLightLayer_) return;
  const platform::Rect bounds = view_->bounds();
  ringLightLayer_->setFrame(bounds);
  const auto ring = RingLightView::ringShape(bounds, borderWidth_, tone_, cornerRadius_);
  // The current opacity is reapplied, so a redraw keeps a faded ring faded.
  ringLightLayer_->setOpacity(currentOpacity_);
  ringLightLayer_->setRing(ring);
}

void RingLightNSView::startMouseTracking() {
  if (mouseTrackingTimer_) mouseTrackingTimer_->invalidate();
  std::weak_ptr<RingLightNSView> weak = weak_from_this();
  // The timer holds only a weak reference; once the view is gone it invalidates itself on its next
  // tick.
  mouseTrackingTimer_ = platform_.main.scheduleRepeating(
      RingLightView::kPointerPollInterval, platform::RunLoopMode::Default, [weak](platform::Timer& timer) {
        if (auto self = weak.lock()) {
          self->checkMousePosition();
        } else {
          timer.invalidate();
        }
      });
}

void RingLightNSView::checkMousePosition() {
  const auto screen = currentScreen();
  if (!screen) return;
  const double target =
      RingLightView::targetOpacity(platform_.input.mouseLocation(), screen->frame(), borderWidth_);
  // Targets are only 0 or 1, so each time the pointer enters or leaves a band the layer fades once
  // over 300 ms.
  if (!RingLightView::opacityChanged(currentOpacity_, target)) return;
  currentOpacity_ = target;
  if (ringLightLayer_) ringLightLayer_->setOpacity(target, RingLightView::kFadeDuration);
}

void RingLightNSView::cleanup() {
  if (mouseTrackingTimer_) mouseTrackingTimer_->invalidate();
  // Reset after invalidating, so a later startMouseTracking or the destructor finds no timer.
  mouseTrackingTimer_.reset();
  if (ringLightLayer_) {
    ringLightLayer_->setRing(std::nullopt);
    ringLightLayer_->removeFromSuperlayer();
    ringLightLayer_.reset();
  }
}

RingLightLayerView::RingLightLayerView(const platform::Platform& platform, const RingLightView& values)
    : nsView_(RingLightNSView::make(platform, {}, values.borderWidth, values.tone)) {}

void RingLightNSView::applyGated(const RingLightView& values) {
  // Each value passes its own gate, so a change of both redraws twice.
  if (RingLightView::borderWidthChanged(borderWidth_, values.borderWidth)) {
    borderWidth_ = values.borderWidth;
    updateRingPath();
  }
  if (RingLightView::toneChanged(tone_, values.tone)) {
    tone_ = values.tone;
    updateRingPath();
  }
}

void RingLightLayerView::update(const RingLightView& values) {
  nsView_->applyGated(values);
}

}  // namespace orvane

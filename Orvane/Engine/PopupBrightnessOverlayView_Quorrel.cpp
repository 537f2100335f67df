/*
 * Builds a brightness popup: a root view holding a rounded coloured background with an icon
 * centred on it. make starts a fade to alpha 0 at once. showThenFade raises both views to alpha 1
 * and schedules one keyed fade, cancelling any earlier one. Delayed callbacks lock a weak pointer
 * before touching the popup, and the destructor cancels the pending keyed fade.
 */
#include "Orvane/Engine/PopupBrightnessOverlayView_Quorrel.h"

namespace orvane {

std::shared_ptr<PopupBrightnessOverlayView_Quorrel> PopupBrightnessOverlayView_Quorrel::make(
    platform::WindowSystem& windows, platform::MainLoop& main, const platform::Rect& frame) {
  // Owned by a shared_ptr before setupImage runs, because weak_from_this needs an owning
  // shared_ptr to exist.
  std::shared_ptr<PopupBrightnessOverlayView_Quorrel> popup(
      new PopupBrightnessOverlayView_Quorrel(windows, main, frame));
  popup->setupBackground();
  popup->setupImage();
  popup->fadeOutPopup();
  return popup;
}

PopupBrightnessOverlayView_Quorrel::PopupBrightnessOverlayView_Quorrel(platform::WindowSystem& windows,
                                                                       platform::MainLoop& main,
                                                                       const platform::Rect& frame)
    : windows_(windows), main_(main), view_(windows.makeView(frame)) {}

PopupBrightnessOverlayView_Quorrel::~PopupBrightnessOverlayView_Quorrel() {
  main_.cancelPerforms(this, kFadeOutKey);
}

void PopupBrightnessOverlayView_Quorrel::setupBackground() {
  const platform::Rect frame = view_->frame();
  blueBackgroundView_ = windows_.makeView({0, 0, frame.width, frame.height});
  blueBackgroundView_->setWantsLayer(true);
  blueBackgroundView_->setLayerStyle({kCircleColour, kCornerRadius, false});
  // Starts hidden; only showThenFade sets it to 1.
  blueBackgroundView_->setAlpha(0);
  view_->addSubview(blueBackgroundView_);
}

platform::ImageRef PopupBrightnessOverlayView_Quorrel::loadImage() {
  // Tries the named image first, then the app bundle.
  if (auto image = windows_.imageNamed(kIconName)) return image;
  return windows_.bundleImage(kIconName);
}

void PopupBrightnessOverlayView_Quorrel::setupImage() {
  if (auto image = loadImage()) {
    placeImage(std::move(image));
    return;
  }
  // The asset may not be reachable this early; one more try, then the circle goes without it.
  std::weak_ptr<PopupBrightnessOverlayView_Quorrel> weak = weak_from_this();
  main_.post([weak] {
    if (auto popup = weak.lock()) popup->retryImage();
  });
}

void PopupBrightnessOverlayView_Quorrel::retryImage() {
  // A posted retry does nothing once an icon is already placed in a view.
  if (orvaneImageView_ && orvaneImageView_->superview() != nullptr) return;
  if (auto image = loadImage()) placeImage(std::move(image));
}

void PopupBrightnessOverlayView_Quorrel::placeImage(platform::ImageRef image) {
  const platform::Rect frame = view_->frame();
  orvaneImageView_ = windows_.makeImageView(
      {(frame.width - kIconSide) / 2, (frame.height - kIconSide) / 2, kIconSide, kIconSide},
      std::move(image));
  orvaneImageView_->setWantsLayer(true);
  blueBackgroundView_->addSubview(orvaneImageView_);
}

void PopupBrightnessOverlayView_Quorrel::showThenFade(platform::Ticks visibleFor) {
  view_->setAlpha(1);
  blueBackgroundView_->setAlpha(1);
  // Cancelling first makes a repeated call restart the countdown, rather than letting the earlier
  // call's fade cut the new showing short.
  main_.cancelPerforms(this, kFadeOutKey);
  std::weak_ptr<PopupBrightnessOverlayView_Quorrel> weak = weak_from_this();
  main_.performAfter(this, kFadeOutKey, visibleFor, [weak] {
    if (auto popup = weak.lock()) popup->fadeOutPopup();
  });
}

void PopupBrightnessOverlayView_Quorrel::fadeOutPopup() {
  view_->animateAlpha(0, kFadeDuration);
}

}  // namespace orvane

#pragma once

#include <chrono>
#include <memory>

#include "Platform/Geometry.h"
#include "Platform/MainLoop.h"
#include "Platform/Time.h"
#include "Platform/Windows.h"

namespace orvane {

// The brightness indicator's content: a dark-blue circle with the application's icon. It starts
// transparent; the engine shows it after a brightness change and lets it fade out again.
// Main loop only. Delayed work holds the view weakly.
class PopupBrightnessOverlayView_Quorrel
    : public std::enable_shared_from_this<PopupBrightnessOverlayView_Quorrel> {
 public:
  static constexpr double kIconSide = 26;
  static constexpr double kCornerRadius = 18;
  static constexpr platform::Ticks kFadeDuration = std::chrono::milliseconds(800);
  static constexpr const char* kIconName = "orvane-icon-colored";
  static constexpr const char* kFadeOutKey = "fadeOutPopup";
  static constexpr platform::Rgba kCircleColour{32.0 / 255.0, 69.0 / 255.0, 116.0 / 255.0, 1.0};

  // Builds the circle and the icon (retrying a missing icon once on the main loop), then fades
  // out at once so that a new indicator starts transparent.
  static std::shared_ptr<PopupBrightnessOverlayView_Quorrel> make(platform::WindowSystem& windows,
                                                                  platform::MainLoop& main,
                                                                  const platform::Rect& frame);
  PopupBrightnessOverlayView_Quorrel(const PopupBrightnessOverlayView_Quorrel&) = delete;
  PopupBrightnessOverlayView_Quorrel& operator=(const PopupBrightnessOverlayView_Quorrel&) = delete;
  ~PopupBrightnessOverlayView_Quorrel();

  // The view to put in a window.
  const platform::ViewRef& view() const { return view_; }
  const platform::ViewRef& blueBackgroundView() const { return blueBackgroundView_; }
  // Null until the icon was found.
  const platform::ViewRef& orvaneImageView() const { return orvaneImageView_; }

  // Fully visible now; the fade starts `visibleFor` after the last call.
  void showThenFade(platform::Ticks visibleFor);
  // Fades the whole view to transparent.
  void fadeOutPopup();

 private:
  PopupBrightnessOverlayView_Quorrel(platform::WindowSystem& windows, platform::MainLoop& main,
                                     const platform::Rect& frame);
  void setupBackground();
  void setupImage();
  void retryImage();
  platform::ImageRef loadImage();
  void placeImage(platform::ImageRef image);

  platform::WindowSystem& windows_;
  platform::MainLoop& main_;
  platform::ViewRef view_;
  platform::ViewRef blueBackgroundView_;
  platform::ViewRef orvaneImageView_;
};

}  // namespace orvane

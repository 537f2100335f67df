#pragma once

#include <memory>

#include "Orvane/Engine/OrvaneEDRTriggerView.h"
#include "Platform/Platform.h"

namespace orvane {

// A per-display trigger window: a borderless window whose frame is never constrained (so it may
// stand in the very corner of a screen, over the menu bar), with the progress of its trigger and,
// in the fallback mode, the paused video's player.
class FloaterWindow {
 public:
  // videoState values.
  static constexpr int kJustMade = -1;
  static constexpr int kStoredAndFront = 1;
  static constexpr int kPlayerAttached = 2;
  static constexpr int kPlayerReady = 3;
  static constexpr int kPlayerFailed = 4;
  static constexpr int kMetalStarted = 5;
  static constexpr int kVideoNotAttached = -99;

  // Borderless, buffered, not deferred, in global coordinates.
  static std::shared_ptr<FloaterWindow> make(platform::WindowSystem& windows,
                                             const platform::Rect& contentRect);

  platform::Window& window() const { return *window_; }
  const platform::WindowRef& windowRef() const { return window_; }

  int videoState = kJustMade;
  platform::VideoPlayerRef hdrPlayer{};
  // The engine's observation of the player's status, while hdrPlayer is set.
  platform::ObserverId hdrPlayerObservation = 0;
  // The Metal trigger content, when the window has it.
  std::shared_ptr<OrvaneEDRTriggerView> triggerView{};

 private:
  explicit FloaterWindow(platform::WindowRef window) : window_(std::move(window)) {}
  platform::WindowRef window_;
};

}  // namespace orvane

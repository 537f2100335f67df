#pragma once

#include <chrono>
#include <functional>

#include "Orvane/Screens/ScreenLife.h"
#include "Platform/MainLoop.h"
#include "Platform/Notifications.h"

namespace orvane {

// The picture of the keyboard's two brightness keys in the onboarding window's bottom-trailing
// corner: it slides in half a second after it appears, and a key lights up and sinks in for a
// moment whenever the user presses the real brightness-up or brightness-down key. Made afresh
// each time the lift-off page asks for it, so every showing starts from the initial state.
// Main loop only.
class SmallKeyboard {
 public:
  static constexpr platform::Ticks kSlideInDelay = std::chrono::milliseconds(500);
  static constexpr platform::Ticks kTimerInterval = std::chrono::milliseconds(350);
  static constexpr platform::Ticks kReleaseDelay = std::chrono::milliseconds(100);
  // Key presses count only once the timer has added up to more than this (the third firing).
  static constexpr double kDeadTime = 0.8;
  static constexpr double kTimerStep = 0.35;

  // `goesOn` ends the picture's steps with its page; `changed` runs after every change.
  SmallKeyboard(platform::MainLoop& main, platform::NotificationCenter& center, std::function<bool()> goesOn,
                std::function<void()> changed);

  bool upTapped() const { return upTapped_; }
  bool downTapped() const { return downTapped_; }
  bool animateKeyboard() const { return animateKeyboard_; }
  double timerTotal() const { return timerTotal_; }

  // "systemBrightnessChanged": +1 presses the up key, any other integer the down key.
  void onSystemBrightnessChanged(const platform::Notification& note);

 private:
  void setUpTapped(bool value);
  void setDownTapped(bool value);
  // Both keys come back up a moment after either key changed.
  void scheduleRelease();

  std::function<void()> changed_;
  bool upTapped_ = false;
  bool downTapped_ = false;
  bool animateKeyboard_ = false;
  double timerTotal_ = 0.0;
  ScreenLife life_;
};

}  // namespace orvane

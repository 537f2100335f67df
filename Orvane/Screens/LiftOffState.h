#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "Orvane/Screens/EngineRequests.h"
#include "Orvane/Screens/HostingWindow.h"
#include "Orvane/Screens/ScreenLife.h"
#include "Platform/Platform.h"

namespace orvane {

// The onboarding window's second page: it asks the user to raise the brightness to the
// maximum (with the keyboard picture pointing at the keys), then switches the boost on for
// the first time behind a 3-2-1 countdown and shows the result. When a screen is already at
// full brightness the prompt is skipped. The page is part of the window from the moment it
// opens, invisible until the first page hands over. Main loop only.
class LiftOffState {
 public:
  static constexpr platform::Ticks kTickInterval = std::chrono::seconds(1);
  static constexpr platform::Ticks kPromptDelay = std::chrono::milliseconds(500);
  static constexpr platform::Ticks kCountdownDelay = std::chrono::milliseconds(500);

  struct Bindings {
    // The page stack's keyboard flag: true shows the keyboard picture.
    std::function<void(bool)> setShowKeyboard;
    // Runs after every change of the page's state.
    std::function<void()> changed;
    // Asked before any step runs: false once the window is gone.
    std::function<bool()> goesOn;
  };

  LiftOffState(const platform::Platform& platform, std::shared_ptr<EngineRequests> engine,
               HostingWindow window, Bindings bindings);

  // When the window opens, while the page is still hidden: the full-brightness check, the
  // brightness subscription and the one-second timer.
  void setUp();
  // The page stack showed (or hid) the page.
  void pageShown();
  // "Go Bright!", and the automatic start when the brightness reaches the maximum.
  void startLiftOff();
  void beginCountdown();
  void countdownTick();
  // "Close Window": both "seen" flags, then the window; the observers are registered already.
  void closeWindow();
  void onRegularBrightnessUpdated(const platform::Notification& note);

  // Voids the page's timer, subscription and waiting steps.
  void end() { life_.end(); }

  bool show3() const { return show3_; }
  bool show2() const { return show2_; }
  bool show1() const { return show1_; }
  bool showText() const { return showText_; }
  bool startCountingdown() const { return startCountingdown_; }
  double countdown() const { return countdown_; }
  bool showExplanation() const { return showExplanation_; }
  bool showCloseButton() const { return showCloseButton_; }
  float regularBrightness() const { return regularBrightness_; }
  bool screenAlreadyAtMaxBrightness() const { return screenAlreadyAtMaxBrightness_; }

 private:
  // Whether any screen's system brightness is exactly the maximum.
  bool anyScreenAtMaxBrightness() const;
  void setRegularBrightness(float value);

  platform::Platform platform_;
  std::shared_ptr<EngineRequests> engine_;
  HostingWindow window_;
  Bindings bindings_;

  bool show3_ = false;
  bool show2_ = false;
  bool show1_ = false;
  bool showText_ = false;
  bool startCountingdown_ = false;
  double countdown_ = 4.0;
  bool showExplanation_ = false;
  bool showCloseButton_ = false;
  float regularBrightness_ = 0.0f;
  bool screenAlreadyAtMaxBrightness_ = false;
  ScreenLife life_;
};

}  // namespace orvane

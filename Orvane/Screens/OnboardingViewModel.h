#pragma once

#include <chrono>
#include <memory>

#include "Orvane/Screens/EngineRequests.h"
#include "Orvane/Screens/HostingWindow.h"
#include "Orvane/Screens/LiftOffState.h"
#include "Orvane/Screens/ScreenLife.h"
#include "Orvane/Screens/SmallKeyboard.h"
#include "Orvane/Screens/ViewModelTable.h"
#include "Platform/Platform.h"

namespace orvane {

// The first onboarding window: a stack of two pages over the blue gradient (the intro page
// with "Get Started", then the lift-off page) with the close button and the small title above
// them, and the keyboard picture in the corner while the lift-off page asks for it. Main loop
// only.
//
// Once its window is closed (by any of its buttons, or by anyone else) the window's steps,
// timers and subscriptions end: nothing it scheduled runs, and nothing calls the engine, later.
//
// Properties: live (false once the window's work has ended), showFirstPage, showSecondPage, showKeyboard; the
// lift-off page's show3, show2, show1, showText, startCountingdown, countdown, showExplanation,
// showCloseButton, regularBrightness, screenAlreadyAtMaxBrightness; the keyboard's upTapped, downTapped,
// animateKeyboard, timerTotal (all false or 0 while there is no keyboard). Actions:
// windowOpened, getStarted, close (the close button), goBright, closeWindow, windowClosed.
class OnboardingViewModel final : public ViewModelTable {
 public:
  static constexpr double kWidth = 800;
  static constexpr double kHeight = 600;
  static constexpr platform::Ticks kFirstPageShowDelay = std::chrono::milliseconds(500);
  static constexpr platform::Ticks kHideFirstPageDelay = std::chrono::milliseconds(300);
  static constexpr platform::Ticks kShowSecondPageDelay = std::chrono::milliseconds(1300);

  // The presenter passes true for `showFirstPage`.
  OnboardingViewModel(const platform::Platform& platform, std::shared_ptr<EngineRequests> engine,
                      HostingWindow window, bool showFirstPage = true);
  ~OnboardingViewModel() override;

  // The window was shown: stores "inOnboarding" and starts the hidden lift-off page. The rest
  // runs once per view model; later calls only store the flag again.
  void windowOpened();
  // "Get Started" (only while the intro page shows; it takes no clicks once hidden).
  void getStarted();
  // The close button, on every page.
  void close();
  // The lift-off page's "Go Bright!" (only while it shows).
  void goBright();
  // The lift-off page's "Close Window" (only while it shows).
  void closeWindow();
  // The window went away without one of the buttons: ends everything the window runs.
  void windowClosed();

  bool showFirstPage() const { return showFirstPage_; }
  bool showSecondPage() const { return showSecondPage_; }
  bool showKeyboard() const { return showKeyboard_; }
  // The small title of the top row shows exactly while the intro page does not.
  bool smallTitleShown() const { return !showFirstPage_; }
  const LiftOffState& liftOff() const { return liftOff_; }
  // Present while showKeyboard is true.
  const SmallKeyboard* keyboard() const { return keyboard_.get(); }
  // False once the window is closed and its work has ended.
  bool isLive() { return life_.alive(); }

 private:
  void setShowFirstPage(bool value);
  void setShowSecondPage(bool value);
  void setShowKeyboard(bool value);
  void defineTable();

  platform::Platform platform_;
  std::shared_ptr<EngineRequests> engine_;
  HostingWindow window_;
  bool showFirstPage_;
  bool showSecondPage_ = false;
  bool showKeyboard_ = false;
  bool opened_ = false;
  bool ended_ = false;
  bool getStartedPressed_ = false;
  ScreenLife life_;
  LiftOffState liftOff_;
  std::unique_ptr<SmallKeyboard> keyboard_;
};

}  // namespace orvane

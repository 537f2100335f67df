/*
 * Drives the first onboarding window. It exposes a table of properties and actions for the view
 * and holds one ScreenLife tied to the window being open, plus the lift-off page's LiftOffState
 * and an optional SmallKeyboard. Button actions first check that the life goes on and that their
 * page shows. Page changes go through setters that notify only on a real change. Every way out
 * ends in windowClosed, which drops the keyboard, then ends the lift-off, then the life.
 */
#include "Orvane/Screens/OnboardingViewModel.h"

#include <utility>

#include "Orvane/Engine/PreferenceKeys.h"
#include "Orvane/Screens/OnboardingCloseButton.h"

namespace orvane {

// liftOff_ is declared after life_, so it is built once life_ exists. Its goesOn binding asks
// life_, so the lift-off page stops together with the window.
OnboardingViewModel::OnboardingViewModel(const platform::Platform& platform,
                                         std::shared_ptr<EngineRequests> engine, HostingWindow window,
                                         bool showFirstPage)
    : platform_(platform),
      engine_(std::move(engine)),
      window_(window),
      showFirstPage_(showFirstPage),
      life_(platform.main, platform.center, [this] { return window_.isOpen(); }),
      liftOff_(platform, engine_, window,
               LiftOffState::Bindings{
                   .setShowKeyboard = [this](bool value) { setShowKeyboard(value); },
                   .changed = [this] { changed(); },
                   .goesOn = [this] { return life_.alive(); },
               }) {
  defineTable();
}

OnboardingViewModel::~OnboardingViewModel() {
  // The keyboard and the page end before the window's own life does.
  keyboard_.reset();
  liftOff_.end();
}

void OnboardingViewModel::windowOpened() {
  if (!life_.alive()) return;
  // Stored on every call, before the once-only check, so a later windowOpened still writes the
  // flag again.
  preference_keys::inOnboarding.in(platform_.preferences.standard()).set(true);
  if (opened_) return;
  opened_ = true;
  // Shows the intro page again in case the window was made without it; a press of "Get
  // Started" before this step must not be undone by it (both pages would show and take clicks).
  life_.after(kFirstPageShowDelay, [this] {
    if (!getStartedPressed_) setShowFirstPage(true);
  });
  // The lift-off page is set up here but stays hidden until setShowSecondPage(true) calls
  // pageShown.
  liftOff_.setUp();
}

void OnboardingViewModel::getStarted() {
  // A press is dropped once the intro page is hidden.
  if (!life_.alive() || !showFirstPage_) return;
  getStartedPressed_ = true;
  // With 300 ms and 1300 ms, the intro page hides 0.3 s after the press and the lift-off page
  // appears one second later. Both steps are voided if the window closes first.
  life_.after(kHideFirstPageDelay, [this] { setShowFirstPage(false); });
  life_.after(kShowSecondPageDelay, [this] { setShowSecondPage(true); });
}

void OnboardingViewModel::close() {
  if (!life_.alive()) return;
  OnboardingCloseButton::close(platform_.preferences.standard(), *engine_, window_);
  // OnboardingCloseButton::close closes the window itself, so windowClosed runs here to end
  // everything at once rather than on the next alive() check.
  windowClosed();
}

void OnboardingViewModel::goBright() {
  if (!life_.alive() || !showSecondPage_ || !liftOff_.showExplanation()) return;
  liftOff_.startLiftOff();
}

void OnboardingViewModel::closeWindow() {
  if (!life_.alive() || !showSecondPage_ || !liftOff_.showCloseButton()) return;
  // liftOff_ deals with the window for this button; windowClosed then ends the keyboard, the
  // lift-off and the life.
  liftOff_.closeWindow();
  windowClosed();
}

void OnboardingViewModel::windowClosed() {
  // Runs once, in the same order as the destructor: keyboard, lift-off, then the life, then one
  // notification to the view.
  if (ended_) return;
  ended_ = true;
  keyboard_.reset();
  liftOff_.end();
  life_.end();
  changed();
}

void OnboardingViewModel::setShowFirstPage(bool value) {
  if (showFirstPage_ == value) return;
  showFirstPage_ = value;
  changed();
}

void OnboardingViewModel::setShowSecondPage(bool value) {
  if (showSecondPage_ == value) return;
  showSecondPage_ = value;
  changed();
  // pageShown follows the view's notification and is reached only on a real change of the second
  // page's visibility.
  liftOff_.pageShown();
}

void OnboardingViewModel::setShowKeyboard(bool value) {
  if (showKeyboard_ == value) return;
  showKeyboard_ = value;
  if (value) {
    // The keyboard's own goes-on check asks this view model's life, and the keyboard reports its
    // changes through changed().
    keyboard_ = std::make_unique<SmallKeyboard>(
        platform_.main, platform_.center, [this] { return life_.alive(); }, [this] { changed(); });
  } else {
    keyboard_.reset();
  }
  changed();
}

void OnboardingViewModel::defineTable() {
  defineProperty("live", [this] { return !ended_ && life_.alive(); });
  defineProperty("showFirstPage", [this] { return showFirstPage_; });
  defineProperty("showSecondPage", [this] { return showSecondPage_; });
  defineProperty("showKeyboard", [this] { return showKeyboard_; });
  defineProperty("show3", [this] { return liftOff_.show3(); });
  defineProperty("show2", [this] { return liftOff_.show2(); });
  defineProperty("show1", [this] { return liftOff_.show1(); });
  defineProperty("showText", [this] { return liftOff_.showText(); });
  defineProperty("startCountingdown", [this] { return liftOff_.startCountingdown(); });
  defineProperty("countdown", [this] { return liftOff_.countdown(); });
  defineProperty("showExplanation", [this] { return liftOff_.showExplanation(); });
  defineProperty("showCloseButton", [this] { return liftOff_.showCloseButton(); });
  defineProperty("regularBrightness", [this] { return static_cast<double>(liftOff_.regularBrightness()); });
  defineProperty("screenAlreadyAtMaxBrightness", [this] { return liftOff_.screenAlreadyAtMaxBrightness(); });
  // The keyboard properties read false or 0 while keyboard_ is null, so the view can ask for them
  // at any time.
  defineProperty("upTapped", [this] { return keyboard_ && keyboard_->upTapped(); });
  defineProperty("downTapped", [this] { return keyboard_ && keyboard_->downTapped(); });
  defineProperty("animateKeyboard", [this] { return keyboard_ && keyboard_->animateKeyboard(); });
  defineProperty("timerTotal", [this] { return keyboard_ ? keyboard_->timerTotal() : 0.0; });
  defineAction("windowOpened", [this](const std::vector<ViewScalar>&) { windowOpened(); });
  defineAction("getStarted", [this](const std::vector<ViewScalar>&) { getStarted(); });
  defineAction("close", [this](const std::vector<ViewScalar>&) { close(); });
  defineAction("goBright", [this](const std::vector<ViewScalar>&) { goBright(); });
  defineAction("closeWindow", [this](const std::vector<ViewScalar>&) { closeWindow(); });
  defineAction("windowClosed", [this](const std::vector<ViewScalar>&) { windowClosed(); });
}

}  // namespace orvane

/*
 * Runs the lift-off page's state. setUp subscribes to brightness updates and starts a one-second
 * timer. pageShown either waits out the prompt delay or goes straight to the countdown. Reaching
 * full brightness, or pressing the button, leads to beginCountdown, which asks the engine to
 * enable the boost and register its observers. Every timer, subscription and delayed step goes
 * through life_, and each state change is reported through bindings_.changed.
 */
#include "Orvane/Screens/LiftOffState.h"

#include <string>
#include <utility>
#include <variant>

#include "Orvane/Engine/CoreDisplayStuff.h"
#include "Orvane/Engine/NotificationNames.h"
#include "Orvane/Screens/OnboardingCloseButton.h"

namespace orvane {

namespace names = notification_names;

LiftOffState::LiftOffState(const platform::Platform& platform, std::shared_ptr<EngineRequests> engine,
                           HostingWindow window, Bindings bindings)
    : platform_(platform),
      engine_(std::move(engine)),
      window_(std::move(window)),
      bindings_(std::move(bindings)),
      life_(platform.main, platform.center, bindings_.goesOn) {}

void LiftOffState::setUp() {
  if (!life_.alive()) return;
  if (anyScreenAtMaxBrightness()) screenAlreadyAtMaxBrightness_ = true;
  life_.observe(names::regularBrightnessUpdated,
                [this](const platform::Notification& note) { onRegularBrightnessUpdated(note); });
  life_.every(kTickInterval, [this] { countdownTick(); });
  bindings_.changed();
}

bool LiftOffState::anyScreenAtMaxBrightness() const {
  const CoreDisplayStuff brightness(platform_.brightness);
  bool atMax = false;
  for (const auto& screen : platform_.screens.screens()) {
    // A screen without a display id is read as display 0, and its level must equal 1.0 exactly
    // after narrowing to float.
    const auto level = static_cast<float>(brightness.getBrightness(screen->displayId().value_or(0)));
    if (level == 1.0f) atMax = true;
  }
  return atMax;
}

void LiftOffState::pageShown() {
  if (screenAlreadyAtMaxBrightness_) {
    life_.after(kCountdownDelay, [this] { beginCountdown(); });
    return;
  }
  life_.after(kPromptDelay, [this] {
    bindings_.setShowKeyboard(true);
    showExplanation_ = true;
    bindings_.changed();
  });
}

void LiftOffState::onRegularBrightnessUpdated(const platform::Notification& note) {
  const auto it = note.userInfo.find(std::string(names::brightnessKey));
  if (it == note.userInfo.end()) return;
  if (const auto* level = std::get_if<float>(&it->second)) setRegularBrightness(*level);
}

void LiftOffState::setRegularBrightness(float value) {
  if (regularBrightness_ == value) return;
  regularBrightness_ = value;
  bindings_.changed();
  // This applies only while the prompt is shown: reaching 1.0 before the prompt delay has passed
  // does not start the lift-off.
  if (showExplanation_ && value == 1.0f) startLiftOff();
}

void LiftOffState::startLiftOff() {
  if (!life_.alive()) return;
  bindings_.setShowKeyboard(false);
  showExplanation_ = false;
  bindings_.changed();
  life_.after(kCountdownDelay, [this] { beginCountdown(); });
}

void LiftOffState::beginCountdown() {
  if (!life_.alive()) return;
  startCountingdown_ = true;
  bindings_.changed();
  engine_->requestEnable(true);
  engine_->registerObservers();
}

void LiftOffState::countdownTick() {
  if (!startCountingdown_) return;
  // countdown_ starts at 4, so the ticks after beginCountdown show 3, 2 and 1, then the text at 0.
  // At -1 nothing changes, the close button appears at -2, and later ticks keep counting down.
  countdown_ -= 1;
  if (countdown_ == 3) {
    show3_ = true;
  } else if (countdown_ == 2) {
    show3_ = false;
    show2_ = true;
  } else if (countdown_ == 1) {
    show2_ = false;
    show1_ = true;
  } else if (countdown_ == 0) {
    show1_ = false;
    showText_ = true;
  } else if (countdown_ == -2) {
    showCloseButton_ = true;
  }
  bindings_.changed();
}

void LiftOffState::closeWindow() {
  if (!life_.alive()) return;
  OnboardingCloseButton::markSeen(platform_.preferences.standard());
  window_.close();
}

}  // namespace orvane

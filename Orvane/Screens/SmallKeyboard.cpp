/*
 * Holds the brightness-key picture's state and runs its timing through a ScreenLife. A one-shot
 * after kSlideInDelay turns on the slide-in, and a repeating timer adds kTimerStep to timerTotal_.
 * Brightness notifications press a key, and a later one-shot releases it. Every state change calls
 * changed_.
 */
#include "Orvane/Screens/SmallKeyboard.h"

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "Orvane/Engine/NotificationNames.h"

namespace orvane {

namespace names = notification_names;

SmallKeyboard::SmallKeyboard(platform::MainLoop& main, platform::NotificationCenter& center,
                             std::function<bool()> goesOn, std::function<void()> changed)
    : changed_(std::move(changed)), life_(main, center, std::move(goesOn)) {
  life_.after(kSlideInDelay, [this] {
    animateKeyboard_ = true;
    changed_();
  });
  life_.every(kTimerInterval, [this] {
    timerTotal_ += kTimerStep;
    changed_();
  });
  life_.observe(names::systemBrightnessChanged,
                [this](const platform::Notification& note) { onSystemBrightnessChanged(note); });
}

void SmallKeyboard::onSystemBrightnessChanged(const platform::Notification& note) {
  // Early presses are ignored: after two timer firings timerTotal_ is 0.70, not above 0.8; the
  // third firing brings it to 1.05.
  if (timerTotal_ <= kDeadTime) return;
  const auto it = note.userInfo.find(std::string(names::directionKey));
  if (it == note.userInfo.end()) return;
  // A direction that is missing from userInfo, or is not an integer, presses nothing.
  const auto* direction = std::get_if<std::int64_t>(&it->second);
  if (!direction) return;
  if (*direction == 1) {
    setUpTapped(true);
  } else {
    setDownTapped(true);
  }
}

void SmallKeyboard::setUpTapped(bool value) {
  // A key already down ignores a new press, so no extra release is scheduled for it.
  if (upTapped_ == value) return;
  upTapped_ = value;
  changed_();
  scheduleRelease();
}

void SmallKeyboard::setDownTapped(bool value) {
  if (downTapped_ == value) return;
  downTapped_ = value;
  changed_();
  scheduleRelease();
}

void SmallKeyboard::scheduleRelease() {
  life_.after(kReleaseDelay, [this] {
    setDownTapped(false);
    setUpTapped(false);
  });
}

}  // namespace orvane

/*
 * Turns the two brightness keys into system-wide hot keys that post brightness steps. A press goes
 * to hotKeyPressed, which posts a step and starts a repeating timer in the same direction; one
 * shared release observer calls keyUp, which stops it. Callbacks do nothing once lifetime_'s token
 * is gone.
 */
#include "Orvane/Shell/BrightnessHotKeys.h"

#include <string>

#include "Orvane/Engine/NotificationNames.h"

namespace orvane {

namespace names = notification_names;

void postBrightnessStep(platform::NotificationCenter& center, std::int64_t direction) {
  center.post(std::string(names::systemBrightnessChanged), {}, {{std::string(names::directionKey), direction}});
}

BrightnessHotKeys::BrightnessHotKeys(const platform::Platform& platform) : platform_(platform) {}

BrightnessHotKeys::~BrightnessHotKeys() {
  if (keydownTimer_) keydownTimer_->invalidate();
}

void BrightnessHotKeys::registerBrightnessHotKey(std::size_t index) {
  if (index >= kHotKeyTable.size()) return;
  const std::uint32_t keyCode = kHotKeyTable[index];
  // Up gives +1 and anything else -1, so index 0 steps down and index 1 steps up.
  const std::int64_t direction = keyCode == kBrightnessUpKeyCode ? 1 : -1;
  const auto alive = lifetime_.token();
  // The result is not checked: a refused hot key simply never sends events.
  registrations_.push_back(platform_.input.registerHotKey(
      platform::Chord{keyCode, 0}, [this, alive, direction](platform::KeyPhase phase) {
        if (alive && phase == platform::KeyPhase::Pressed) hotKeyPressed(direction);
      }));
  // Whichever hot key goes up, the repeat stops: its own release comes here too.
  if (!releases_.active()) {
    releases_ = platform_.input.observeHotKeyReleases([this, alive] {
      if (alive) keyUp();
    });
  }
}

void BrightnessHotKeys::hotKeyPressed(std::int64_t direction) {
  step(direction);
  // Stopping the old timer first leaves one repeat running even when the second press is the other
  // key, which then takes over the direction.
  if (keydownTimer_) keydownTimer_->invalidate();
  const auto alive = lifetime_.token();
  keydownTimer_ = platform_.main.scheduleRepeating(
      kRepeatInterval, platform::RunLoopMode::Default, [this, alive, direction](platform::Timer&) {
        if (!alive) return;
        if (direction > 0) {
          repeatBrightnessUp();
        } else {
          repeatBrightnessDown();
        }
      });
}

void BrightnessHotKeys::repeatBrightnessUp() {
  step(1);
}

void BrightnessHotKeys::repeatBrightnessDown() {
  step(-1);
}

void BrightnessHotKeys::step(std::int64_t direction) {
  // The input gets only the sign while the post carries direction as given, and every caller here
  // passes +1 or -1.
  platform_.input.willAnnounceBrightnessStep(direction > 0 ? 1 : -1);
  postBrightnessStep(platform_.center, direction);
}

void BrightnessHotKeys::keyUp() {
  if (keydownTimer_) keydownTimer_->invalidate();
}

}  // namespace orvane

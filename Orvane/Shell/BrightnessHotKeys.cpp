#include "Orvane/Shell/BrightnessHotKeys.h"

#include <string>

#include "Orvane/Engine/NotificationNames.h"

namespace orvane {

namespace names = notification_names;
using platform::HotKeyEvent;
using platform::HotKeyStatus;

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
  // The result is not checked: a refused hot key simply never sends events.
  registrations_.push_back(platform_.input.registerHotKey(keyCode, 0, platform::HotKeyId{keyCode, keyCode}));
  std::weak_ptr<bool> alive = alive_;
  handlers_.push_back(platform_.input.observeHotKeyPressed([this, alive](const HotKeyEvent& event) {
    return alive.expired() ? platform::kHotKeyNotHandled : hotKeyPressed(event);
  }));
  handlers_.push_back(platform_.input.observeHotKeyReleased([this, alive](const HotKeyEvent& event) {
    return alive.expired() ? platform::kHotKeyNotHandled : hotKeyReleased(event);
  }));
}

HotKeyStatus BrightnessHotKeys::hotKeyPressed(const HotKeyEvent& event) {
  if (!event.idReadable()) return event.readStatus;
  std::int64_t direction = 0;
  if (event.id.number == kBrightnessDownKeyCode) {
    direction = -1;
  } else if (event.id.number == kBrightnessUpKeyCode) {
    direction = 1;
  } else {
    return platform::kHotKeyNotHandled;  // another owner's hot key (the registrar's shortcuts)
  }
  step(direction);
  if (keydownTimer_) keydownTimer_->invalidate();
  std::weak_ptr<bool> alive = alive_;
  keydownTimer_ = platform_.main.scheduleRepeating(
      kRepeatInterval, platform::RunLoopMode::Default, [this, alive, direction](platform::Timer&) {
        if (alive.expired()) return;
        if (direction > 0) {
          repeatBrightnessUp();
        } else {
          repeatBrightnessDown();
        }
      });
  return platform::kHotKeyHandled;
}

HotKeyStatus BrightnessHotKeys::hotKeyReleased(const HotKeyEvent& event) {
  // Whichever hot key went up, the repeat stops.
  keyUp();
  return event.idReadable() ? platform::kHotKeyNotHandled : event.readStatus;
}

void BrightnessHotKeys::repeatBrightnessUp() {
  step(1);
}

void BrightnessHotKeys::repeatBrightnessDown() {
  step(-1);
}

void BrightnessHotKeys::step(std::int64_t direction) {
  platform_.input.willAnnounceBrightnessStep(direction > 0 ? 1 : -1);
  postBrightnessStep(platform_.center, direction);
}

void BrightnessHotKeys::keyUp() {
  if (keydownTimer_) keydownTimer_->invalidate();
}

}  // namespace orvane

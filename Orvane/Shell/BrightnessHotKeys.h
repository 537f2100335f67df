#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Lifetime.h"
#include "Platform/Platform.h"

namespace orvane {

// Posts one brightness step: "systemBrightnessChanged" with no object and the user info
// "direction" (+1 up, -1 down).
void postBrightnessStep(platform::NotificationCenter& center, std::int64_t direction);

// The brightness keys as system-wide hot keys: a press posts a step at once and every 0.1 s
// after while the key is held; the release of any hot key stops the repeat. This repeat is the
// only one: the input hears of each step just before it is posted (a simulated panel moves
// then). Main loop only.
class BrightnessHotKeys {
 public:
  static constexpr std::uint32_t kBrightnessDownKeyCode = 145;
  static constexpr std::uint32_t kBrightnessUpKeyCode = 144;
  // Index 0 is brightness down, index 1 brightness up.
  static constexpr std::array<std::uint32_t, 2> kHotKeyTable{kBrightnessDownKeyCode, kBrightnessUpKeyCode};
  static constexpr platform::Ticks kRepeatInterval = std::chrono::milliseconds(100);

  explicit BrightnessHotKeys(const platform::Platform& platform);
  ~BrightnessHotKeys();
  BrightnessHotKeys(const BrightnessHotKeys&) = delete;
  BrightnessHotKeys& operator=(const BrightnessHotKeys&) = delete;

  // Registers the table's hot key with no modifiers and listens to every hot-key release; all
  // stay for this object's life. An index outside the table does nothing.
  void registerBrightnessHotKey(std::size_t index);

  // A brightness key went down (+1 up, -1 down): posts its step and restarts the repeat.
  void hotKeyPressed(std::int64_t direction);

  void repeatBrightnessUp();
  void repeatBrightnessDown();
  // Any hot key went up: the repeat stops.
  void keyUp();

  // The repeat timer of a held key; null before the first press.
  const std::shared_ptr<platform::Timer>& keydownTimer() const { return keydownTimer_; }

 private:
  platform::Platform platform_;
  std::vector<platform::Observation> registrations_;
  platform::Observation releases_;
  // Tells the input, then posts.
  void step(std::int64_t direction);

  std::shared_ptr<platform::Timer> keydownTimer_;
  platform::Lifetime lifetime_;
};

}  // namespace orvane

#pragma once

#include <functional>
#include <vector>

#include "Platform/Displays.h"

namespace orvane::platform::desktop {

class DesktopInput;

// With simulated displays, the real brightness keys step the simulated built-in displays as a
// Mac's keys step its panel: to the next sixteenth, clamped to 0...1, once for each step the
// shell announces (at the press and at each of its repeats while the key is held, so that its
// repeat alone decides), just before it announces it, so the engine's re-read sees the new
// level. The real backlight is never touched.
class SimulatedBrightnessKeys {
 public:
  static constexpr float kStep = 1.0f / 16.0f;

  // Hooks itself into the input's brightness steps for its lifetime.
  SimulatedBrightnessKeys(DesktopInput& input, BrightnessControl& brightness,
                          std::function<std::vector<DisplayId>()> builtinDisplays);
  ~SimulatedBrightnessKeys();
  SimulatedBrightnessKeys(const SimulatedBrightnessKeys&) = delete;
  SimulatedBrightnessKeys& operator=(const SimulatedBrightnessKeys&) = delete;

  // The level one press of a key in that direction (+1 up, -1 down) leads to.
  static float nextLevel(float level, int direction);

 private:
  void step(int direction);

  DesktopInput& input_;
  BrightnessControl& brightness_;
  std::function<std::vector<DisplayId>()> builtinDisplays_;
};

}  // namespace orvane::platform::desktop

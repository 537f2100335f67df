#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Platform/Displays.h"
#include "Platform/MainLoop.h"
#include "Platform/Observation.h"

namespace orvane::platform::desktop {

class BrightnessKeyWatcher;

// With simulated displays, the real brightness keys step the simulated built-in displays as a
// Mac's keys step its panel: to the next sixteenth at the press and every 0.1 s while the key
// is held, clamped to 0...1. The step lands before the shell hears of the key, so the engine's re-read
// sees the new level. The real backlight is never touched.
class SimulatedBrightnessKeys {
 public:
  static constexpr float kStep = 1.0f / 16.0f;

  SimulatedBrightnessKeys(MainLoop& main, BrightnessKeyWatcher& keys, BrightnessControl& brightness,
                          std::function<std::vector<DisplayId>()> builtinDisplays);
  ~SimulatedBrightnessKeys();
  SimulatedBrightnessKeys(const SimulatedBrightnessKeys&) = delete;
  SimulatedBrightnessKeys& operator=(const SimulatedBrightnessKeys&) = delete;

  // The level one press of a key in that direction (+1 up, -1 down) leads to.
  static float nextLevel(float level, int direction);

 private:
  void step(int direction);

  MainLoop& main_;
  BrightnessControl& brightness_;
  std::function<std::vector<DisplayId>()> builtinDisplays_;
  std::shared_ptr<Timer> repeat_;
  Observation keys_;
};

}  // namespace orvane::platform::desktop

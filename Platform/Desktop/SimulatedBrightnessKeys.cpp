#include "Platform/Desktop/SimulatedBrightnessKeys.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Platform/Desktop/BrightnessKeyWatcher.h"

namespace orvane::platform::desktop {

SimulatedBrightnessKeys::SimulatedBrightnessKeys(MainLoop& main, BrightnessKeyWatcher& keys,
                                                 BrightnessControl& brightness,
                                                 std::function<std::vector<DisplayId>()> builtinDisplays)
    : main_(main), brightness_(brightness), builtinDisplays_(std::move(builtinDisplays)) {
  keys_ = keys.observeKeys([this](const BrightnessKeyEvent& e) {
    if (repeat_) repeat_->invalidate();
    repeat_.reset();
    if (!e.pressed) return;
    const int direction = e.key == BrightnessKey::Up ? +1 : -1;
    step(direction);
    repeat_ = main_.scheduleRepeating(std::chrono::milliseconds(100), RunLoopMode::Common,
                                      [this, direction](Timer&) { step(direction); });
  });
}

SimulatedBrightnessKeys::~SimulatedBrightnessKeys() {
  if (repeat_) repeat_->invalidate();
}

float SimulatedBrightnessKeys::nextLevel(float level, int direction) {
  // To the next sixteenth in the key's direction, as a Mac's keys do: a level set between two
  // steps (0.8) still reaches 1.0 exactly, where a plain sixteenth from it would stop at 0.988,
  // too close to 1.0 for the engine to count the last press as a change.
  constexpr float kSlack = 1e-3f;  // a level a rounding error off a step counts as on it
  const float steps = level / kStep;
  const float next = direction > 0 ? std::floor(steps + kSlack) + 1.0f : std::ceil(steps - kSlack) - 1.0f;
  return std::clamp(next * kStep, 0.0f, 1.0f);
}

void SimulatedBrightnessKeys::step(int direction) {
  for (const DisplayId id : builtinDisplays_()) {
    brightness_.setBrightness(id, nextLevel(brightness_.getBrightness(id), direction));
  }
}

}  // namespace orvane::platform::desktop

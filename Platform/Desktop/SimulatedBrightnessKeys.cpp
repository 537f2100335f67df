#include "Platform/Desktop/SimulatedBrightnessKeys.h"

#include <algorithm>
#include <cmath>

#include "Platform/Desktop/DesktopInput.h"

namespace orvane::platform::desktop {

SimulatedBrightnessKeys::SimulatedBrightnessKeys(DesktopInput& input, BrightnessControl& brightness,
                                                 std::function<std::vector<DisplayId>()> builtinDisplays)
    : input_(input), brightness_(brightness), builtinDisplays_(std::move(builtinDisplays)) {
  input_.setBrightnessStepHook([this](int direction) { step(direction); });
}

SimulatedBrightnessKeys::~SimulatedBrightnessKeys() {
  input_.setBrightnessStepHook({});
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

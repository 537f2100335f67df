#include "Platform/Desktop/SimulatedBrightnessKeys.h"

#include <algorithm>
#include <chrono>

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

void SimulatedBrightnessKeys::step(int direction) {
  for (const DisplayId id : builtinDisplays_()) {
    const float level = std::clamp(brightness_.getBrightness(id) + float(direction) * kStep, 0.0f, 1.0f);
    brightness_.setBrightness(id, level);
  }
}

}  // namespace orvane::platform::desktop

/*
 * Forwards brightness reads and writes to the held BrightnessControl, converting between the
 * engine's double and the control's float.
 */
#include "Orvane/Engine/CoreDisplayStuff.h"

namespace orvane {

double CoreDisplayStuff::getBrightness(platform::DisplayId id) const {
  return static_cast<double>(control_->getBrightness(id));
}

void CoreDisplayStuff::setBrightness(platform::DisplayId id, double brightness) const {
  control_->setBrightness(id, static_cast<float>(brightness));
}

}  // namespace orvane

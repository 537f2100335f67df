#pragma once

#include "Platform/Displays.h"

namespace orvane {

// Reads and sets a display's own brightness (0.0 darkest, 1.0 the normal maximum). Errors
// are not reported: a failed read is 0.0 and a failed write does nothing. Cheap to make;
// callers make one where they need it.
class CoreDisplayStuff {
 public:
  explicit CoreDisplayStuff(platform::BrightnessControl& control) : control_(&control) {}

  // The control's Float level widened to double.
  double getBrightness(platform::DisplayId id) const;
  // Narrowed to a Float before it is set.
  void setBrightness(platform::DisplayId id, double brightness) const;

 private:
  platform::BrightnessControl* control_;
};

}  // namespace orvane

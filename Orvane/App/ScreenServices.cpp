#include "Orvane/App/ScreenServices.h"

namespace orvane {

BatteryProbeFactory batteryProbeFactory(const platform::Platform& platform) {
  return [platform]() -> std::unique_ptr<BatteryProbe> {
    return std::make_unique<BatteryMonitorProbe>(platform);
  };
}

}  // namespace orvane

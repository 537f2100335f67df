#include "Orvane/Shell/AppDelegate.h"

#include <string>
#include <utility>

#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Shell/Battery.h"
#include "Orvane/Engine/PreferenceKeys.h"
#include "Orvane/Shell/UnsupportedAppsChecker.h"

namespace orvane {

AppDelegate::AppDelegate(const platform::Platform& platform, std::shared_ptr<OrvaneMain> orvaneMain)
    : platform_(platform),
      battery_(std::make_unique<Battery>(platform)),
      turnOffBelowBatteryDefaults_(preference_keys::turnOffBelowBattery.in(platform.preferences.standard())),
      turnOffBelowBatteryPercentageDefaults_(
          preference_keys::turnOffBelowBatteryPercentage.in(platform.preferences.standard())),
      turnOffOnLowPowerModeDefaults_(preference_keys::turnOffOnLowPowerMode.in(platform.preferences.standard())),
      orvaneMain_(std::move(orvaneMain)),
      unsupportedAppsChecker_(std::make_unique<UnsupportedAppsChecker>(platform.workspace)) {}

AppDelegate::~AppDelegate() = default;

}  // namespace orvane

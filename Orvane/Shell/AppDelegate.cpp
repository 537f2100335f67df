#include "Orvane/Shell/AppDelegate.h"

#include <string>
#include <utility>

#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Shell/Battery.h"
#include "Orvane/Shell/ShellPreferenceKeys.h"
#include "Orvane/Shell/UnsupportedAppsChecker.h"

namespace orvane {

AppDelegate::AppDelegate(const platform::Platform& platform, std::shared_ptr<OrvaneMain> orvaneMain)
    : platform_(platform),
      battery_(std::make_unique<Battery>(platform)),
      turnOffBelowBatteryDefaults_(platform.preferences.standard(), std::string(shell_keys::turnOffBelowBattery),
                                   shell_keys::turnOffBelowBatteryDefault),
      turnOffBelowBatteryPercentageDefaults_(platform.preferences.standard(),
                                             std::string(shell_keys::turnOffBelowBatteryPercentage),
                                             shell_keys::turnOffBelowBatteryPercentageDefault),
      turnOffOnLowPowerModeDefaults_(platform.preferences.standard(), std::string(shell_keys::turnOffOnLowPowerMode),
                                     shell_keys::turnOffOnLowPowerModeDefault),
      orvaneMain_(std::move(orvaneMain)),
      unsupportedAppsChecker_(std::make_unique<UnsupportedAppsChecker>(platform.workspace)) {}

AppDelegate::~AppDelegate() = default;

}  // namespace orvane

#include "Orvane/Shell/AppDelegate.h"

#include <string>
#include <utility>

#include "Orvane/Engine/OrvaneMain.h"
#include "Orvane/Engine/PreferenceKeys.h"
#include "Orvane/Shell/Battery.h"
#include "Orvane/Shell/BrightnessHotKeys.h"
#include "Orvane/Shell/ControlMailbox.h"
#include "Orvane/Shell/RingLightNSView.h"
#include "Orvane/Shell/ShortcutRegistrar.h"
#include "Orvane/Shell/UnsupportedAppsChecker.h"

namespace orvane {

AppDelegate::AppDelegate(const platform::Platform& platform, std::shared_ptr<OrvaneMain> orvaneMain, ShellSeams seams)
    : platform_(platform),
      battery_(std::make_unique<Battery>(platform)),
      turnOffBelowBatteryDefaults_(preference_keys::turnOffBelowBattery.in(platform.preferences.standard())),
      turnOffBelowBatteryPercentageDefaults_(
          preference_keys::turnOffBelowBatteryPercentage.in(platform.preferences.standard())),
      turnOffOnLowPowerModeDefaults_(preference_keys::turnOffOnLowPowerMode.in(platform.preferences.standard())),
      orvaneMain_(std::move(orvaneMain)),
      unsupportedAppsChecker_(std::make_unique<UnsupportedAppsChecker>(platform.workspace)),
      seams_(std::move(seams)),
      shortcutRegistrar_(std::make_unique<ShortcutRegistrar>(platform.input, platform.preferences.standard(),
                                                             ShortcutRegistrar::applicationShortcuts())),
      controlMailbox_(std::make_unique<ControlMailbox>(platform.main, platform.preferences, *orvaneMain_)),
      brightnessHotKeys_(std::make_unique<BrightnessHotKeys>(platform)),
      orvaneModifier_(platform.windows, seams_.orvaneMetalView) {
  // No ring-light window survives a launch.
  preference_keys::ringLightEnabled.in(standardDefaults()).set(false);
  controlMailbox_->start();
  registerShortcutHandlers();
}

AppDelegate::~AppDelegate() {
  platform_.center.removeObserver(this);
  hideRingLight();
}

std::function<void()> AppDelegate::guarded(void (AppDelegate::*method)()) {
  std::weak_ptr<bool> alive = alive_;
  return [this, alive, method] {
    if (!alive.expired()) (this->*method)();
  };
}

void AppDelegate::systemLog(std::string_view line) const {
  if (seams_.systemLog) seams_.systemLog(line);
}

void AppDelegate::laterAction(std::string_view action) {
  laterActionsRun_.emplace_back(action);
  if (seams_.laterAction) seams_.laterAction(action);
}

}  // namespace orvane

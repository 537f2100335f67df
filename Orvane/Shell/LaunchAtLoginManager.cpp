/*
 * Reads and sets launch at login through the main-application service when it exists, else through
 * the older login-item call plus a remembered preference.
 */
#include "Orvane/Shell/LaunchAtLoginManager.h"

#include "Orvane/Engine/PreferenceKeys.h"

namespace orvane {

bool LaunchAtLoginManager::isEnabled() const {
  if (loginItems_.isMainAppServiceAvailable()) {
    return loginItems_.mainAppStatus() == platform::LoginItemStatus::enabled;
  }
  return standard_.boolValue(preference_keys::loginItemEnabled.name);
}

void LaunchAtLoginManager::setEnabled(bool enabled) {
  if (loginItems_.isMainAppServiceAvailable()) {
    // A refusal is dropped: the status says what the system did.
    if (enabled) {
      loginItems_.registerMainApp();
    } else {
      loginItems_.unregisterMainApp();
    }
    return;
  }
  const auto identifier = bundle_.infoString("CFBundleIdentifier");
  if (!identifier || identifier->empty()) return;
  // The preference is written only when the system accepted the change, so isEnabled reads the
  // last accepted value.
  if (loginItems_.setLoginItemEnabled(*identifier, enabled)) standard_.set(preference_keys::loginItemEnabled.name, enabled);
}

}  // namespace orvane

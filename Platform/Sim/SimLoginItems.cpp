/*
 * Scripted login items. Each call is traced first, so failed calls show in the trace too; then the
 * matching succeeds flag decides the answer. A failed call leaves the status and the legacy switch
 * as they were.
 */
#include "Platform/Sim/SimLoginItems.h"

namespace orvane::sim {

bool SimLoginItems::registerMainApp() {
  trace_.record("loginItems.register");
  if (!registerSucceeds_) return false;
  status_ = approvalRequired_ ? platform::LoginItemStatus::requiresApproval : platform::LoginItemStatus::enabled;
  return true;
}

bool SimLoginItems::unregisterMainApp() {
  trace_.record("loginItems.unregister");
  if (!unregisterSucceeds_) return false;
  status_ = platform::LoginItemStatus::notRegistered;
  return true;
}

bool SimLoginItems::setLoginItemEnabled(std::string_view bundleIdentifier, bool enabled) {
  trace_.record("loginItems.legacy " + std::string(bundleIdentifier) + (enabled ? " true" : " false"));
  if (!legacySucceeds_) return false;
  legacyEnabled_ = enabled;
  return true;
}

}  // namespace orvane::sim

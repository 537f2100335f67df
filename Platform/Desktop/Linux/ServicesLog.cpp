/*
 * Defines the services' category; info messages and above show by default.
 */
#include "Platform/Desktop/Linux/ServicesLog.h"

namespace orvane::platform::desktop {

Q_LOGGING_CATEGORY(servicesLog, "orvane.desktop.services", QtInfoMsg)

}  // namespace orvane::platform::desktop

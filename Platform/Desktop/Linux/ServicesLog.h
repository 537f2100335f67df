#pragma once

#include <QLoggingCategory>

namespace orvane::platform::desktop {

// The desktop services' own log lines (a service missing on this machine, a refused grab):
// one line each, on standard error through Qt's logging.
Q_DECLARE_LOGGING_CATEGORY(servicesLog)

}  // namespace orvane::platform::desktop

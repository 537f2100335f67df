#include "Platform/Desktop/Linux/SystemLog.h"

#include <syslog.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace orvane::platform::desktop {

void SystemLog::notice(std::string_view text) {
  std::fprintf(stderr, "orvane: %.*s\n", static_cast<int>(text.size()), text.data());
  ::syslog(LOG_NOTICE, "%.*s", static_cast<int>(text.size()), text.data());
}

void SystemLog::noticeOnce(std::string_view key, std::string_view text) {
  static std::mutex mutex;
  static std::set<std::string, std::less<>> said;
  {
    std::lock_guard lock(mutex);
    if (!said.emplace(key).second) return;
  }
  notice(text);
}

}  // namespace orvane::platform::desktop

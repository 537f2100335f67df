/*
 * Bounds and escapes each notice with loggedText, then writes it to standard error and the system
 * log; noticeOnce writes only for a key not yet seen in this process.
 */
#include "Platform/Desktop/Linux/SystemLog.h"

#include <syslog.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "Platform/Unicode.h"

namespace orvane::platform::desktop {

namespace {

// A message with the error it quotes; anything longer is cut.
constexpr std::size_t kNoticeCharacters = 2000;

}  // namespace

void SystemLog::notice(std::string_view text) {
  const std::string line = loggedText(text, kNoticeCharacters);
  std::fprintf(stderr, "orvane: %s\n", line.c_str());
  ::syslog(LOG_NOTICE, "%s", line.c_str());
}

void SystemLog::noticeOnce(std::string_view key, std::string_view text) {
  static std::mutex mutex;
  static std::set<std::string, std::less<>> said;
  {
    std::lock_guard lock(mutex);
    // emplace fails for a key already seen; notice then runs outside the lock.
    if (!said.emplace(key).second) return;
  }
  notice(text);
}

}  // namespace orvane::platform::desktop

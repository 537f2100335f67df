#pragma once

#include <string_view>

namespace orvane::platform::desktop {

// The desktop backend's own messages about what the desktop cannot do (no compositor, no tray
// host, Wayland): to standard error and the system log, each kind once per run.
class SystemLog {
 public:
  static void notice(std::string_view text);
  // Only the first notice under this key is written.
  static void noticeOnce(std::string_view key, std::string_view text);
};

}  // namespace orvane::platform::desktop

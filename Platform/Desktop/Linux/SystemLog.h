#pragma once

#include <string_view>

namespace orvane::platform::desktop {

// The desktop backend's own messages about what the desktop cannot do (no compositor, no tray
// host, Wayland): to standard error and the system log, each kind once per run. A message is one
// line: what it quotes (a folder, an error from a library) is escaped as loggedText does, so
// that nothing in it can start a line of its own.
class SystemLog {
 public:
  static void notice(std::string_view text);
  // Only the first notice under this key is written.
  static void noticeOnce(std::string_view key, std::string_view text);
};

}  // namespace orvane::platform::desktop

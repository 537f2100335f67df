#pragma once

#include <string>
#include <sys/types.h>

namespace orvane::testing {

// A private X server (Xvfb) for one test program: the first free display number from `base`
// on, with RandR. Stopped (SIGTERM, then waited for) on destruction. Throws when no server
// could be started.
class XvfbServer {
 public:
  explicit XvfbServer(std::string screenGeometry = "1920x1080x24", int base = 160);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // ":<n>", for DISPLAY.
  const std::string& displayName() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace orvane::testing

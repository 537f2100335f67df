#pragma once

#include <sys/types.h>

#include <string>

namespace orvane::testing {

// A real window manager (openbox, which scripts/setup installs) on an X display, for the test
// suites that need one: started with the suite and stopped by its process id. Only one client
// can hold the window manager's selection, so never beside FakeWindowManager. Construction waits
// until it runs (its start-up command ran, _NET_SUPPORTING_WM_CHECK is set); started() is false
// when it could not run.
class RealWindowManager {
 public:
  // `displayName`: empty for $DISPLAY.
  explicit RealWindowManager(const std::string& displayName = {});
  ~RealWindowManager();
  RealWindowManager(const RealWindowManager&) = delete;
  RealWindowManager& operator=(const RealWindowManager&) = delete;

  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

}  // namespace orvane::testing

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvane::platform {

// Child processes of the application. Thread-safe: an exit handler may start the next child.
class ChildProcesses {
 public:
  virtual ~ChildProcesses() = default;

  virtual std::int32_t currentProcessId() const = 0;
  // Starts the executable with exactly these arguments (no shell in between). When the child
  // ends, onExit (if any) receives its termination status (the exit status, or the number of the
  // signal that ended it) on a thread of the system's choosing, never as a main-loop task: hop
  // with MainLoop::post. False when the child could not be started; onExit is then never called.
  virtual bool run(const std::string& executable, const std::vector<std::string>& arguments,
                   std::function<void(std::int32_t status)> onExit) = 0;
};

}  // namespace orvane::platform

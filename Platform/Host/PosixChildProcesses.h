#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ChildProcesses.h"

namespace orvane::platform::host {

// Child processes through posix_spawn; one waiting thread per child reports its end. The
// destructor waits for every child that is still running (and its exit handler).
class PosixChildProcesses final : public ChildProcesses {
 public:
  PosixChildProcesses() = default;
  ~PosixChildProcesses() override;
  PosixChildProcesses(const PosixChildProcesses&) = delete;
  PosixChildProcesses& operator=(const PosixChildProcesses&) = delete;

  std::int32_t currentProcessId() const override;
  bool run(const std::string& executable, const std::vector<std::string>& arguments,
           std::function<void(std::int32_t status)> onExit) override;

 private:
  std::mutex mutex_;
  std::vector<std::thread> waiters_;
};

}  // namespace orvane::platform::host

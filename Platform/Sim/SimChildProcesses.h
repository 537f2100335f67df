#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/ChildProcesses.h"
#include "Platform/Sim/SimTrace.h"

namespace orvane::sim {

// A child process the simulated Mac started.
struct SimChild {
  std::string executable;
  std::vector<std::string> arguments;
  bool finished = false;
  std::int32_t status = 0;
};

// Child processes that never run: the test ends each with the status it chooses, and the exit
// handler then runs on a thread of its own, as a real child's does. Thread-safe.
//
// Trace: "process.run <executable>" for every start.
class SimChildProcesses final : public platform::ChildProcesses {
 public:
  static constexpr std::int32_t kDefaultProcessId = 4242;

  explicit SimChildProcesses(SimTrace& trace) : trace_(trace) {}

  std::int32_t currentProcessId() const override { return kDefaultProcessId; }
  bool run(const std::string& executable, const std::vector<std::string>& arguments,
           std::function<void(std::int32_t status)> onExit) override;

  // Every child started so far, oldest first.
  std::vector<SimChild> children() const;
  // Ends the oldest child still running with this status. Its exit handler runs on another
  // thread; this returns once the handler has returned. False when no child runs.
  bool finishNext(std::int32_t status = 0);
  // From now on, starting a child fails.
  void setStartFails(bool fails);

 private:
  SimTrace& trace_;
  mutable std::mutex mutex_;
  std::vector<SimChild> children_;
  std::vector<std::function<void(std::int32_t)>> handlers_;
  bool startFails_ = false;
};

}  // namespace orvane::sim

#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Host/PollingWatch.h"
#include "Platform/MainLoop.h"
#include "Platform/Observation.h"
#include "Platform/Workspace.h"

namespace orvane::platform::host {

// The running-applications part of a Linux workspace: the user's own processes from /proc (under
// `root`, so that tests can use fixture trees), oldest first (by process id), each named by the
// kernel's name for it (`comm`, or the file name of its first argument when the kernel's name is
// cut at 15 characters). Kernel threads and other users' processes are left out. A process has
// no bundle identifier and, without a window, no user interface (activation policy prohibited).
//
// Changes are found by polling every `pollInterval` while anyone observes.
class ProcRunningApplications {
 public:
  static constexpr Ticks kDefaultPollInterval = std::chrono::seconds(2);

  // owner: whose processes count; nullopt: everyone's.
  explicit ProcRunningApplications(MainLoop& main, std::filesystem::path root = "/",
                                   std::optional<uid_t> owner = currentUser(),
                                   Ticks pollInterval = kDefaultPollInterval);
  ~ProcRunningApplications() = default;
  ProcRunningApplications(const ProcRunningApplications&) = delete;
  ProcRunningApplications& operator=(const ProcRunningApplications&) = delete;

  static uid_t currentUser();

  std::vector<RunningApplication> runningApplications() const;
  // The same list with each entry's process id, for a backend that merges windows in.
  std::vector<std::pair<long, RunningApplication>> runningProcesses() const;
  Observation observeRunningApplications(std::function<void(const RunningApplicationsChange&)> handler);

  // Reads the process list now; observers hear of it (as a main-loop task) when a process
  // started or ended since the last poll.
  void poll() { watch_.poll(); }

 private:
  using Process = std::pair<long, std::string>;  // process id, name
  std::vector<Process> readProcesses() const;

  std::filesystem::path proc_;
  std::optional<uid_t> owner_;
  PollingWatch<std::vector<Process>, RunningApplicationsChange> watch_;
};

}  // namespace orvane::platform::host

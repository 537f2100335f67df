/*
 * Lists processes by scanning the numeric entries of a proc folder and keeping those owned by the
 * chosen user that have a command line and a non-empty comm name, sorted by process id.
 * readProcesses is the direct query behind runningProcesses and runningApplications. It is also
 * the snapshot the polling watch takes, so observers and one-off queries see the same filtering.
 * Each process becomes a RunningApplication with no bundle identifier and a prohibited activation
 * policy.
 */
#include "Platform/Host/ProcRunningApplications.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <system_error>

#include "Platform/TextFiles.h"

namespace orvane::platform::host {

namespace fs = std::filesystem;

namespace {

// The kernel keeps at most this many characters of a process's name.
constexpr std::size_t kKernelNameLength = 15;

// Accepts only a whole, positive decimal name: "1234" gives 1234, while "self", "12a", "-5", "0"
// or "" give nothing, so entries such as /proc/self are skipped.
std::optional<long> processId(const std::string& name) {
  long pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || end != name.data() + name.size() || name.empty() || pid <= 0) return std::nullopt;
  return pid;
}

}  // namespace

// Members are built in declaration order, so proc_ and owner_, which the snapshot lambda reads
// through this, are set before watch_ exists.
ProcRunningApplications::ProcRunningApplications(MainLoop& main, fs::path root, std::optional<uid_t> owner,
                                                 Ticks pollInterval)
    : proc_(std::move(root) / "proc"), owner_(owner), watch_(main, pollInterval, [this] { return readProcesses(); }) {}

uid_t ProcRunningApplications::currentUser() {
  return ::getuid();
}

std::vector<ProcRunningApplications::Process> ProcRunningApplications::readProcesses() const {
  std::vector<Process> processes;
  std::error_code error;
  fs::directory_iterator entries(proc_, error);
  // An unreadable proc folder yields an empty list, not an error.
  if (error) return processes;
  for (const auto& entry : entries) {
    const auto pid = processId(entry.path().filename().string());
    if (!pid) continue;
    struct stat info {};
    // A process that ended between listing and stat is simply skipped.
    if (::stat(entry.path().c_str(), &info) != 0) continue;
    if (owner_ && info.st_uid != *owner_) continue;
    // Kernel threads (and processes that are ending) have no command line.
    const auto commandLine = readSmallFile(entry.path() / "cmdline");
    if (!commandLine || commandLine->empty()) continue;
    std::string name = trimmedAscii(readSmallFile(entry.path() / "comm").value_or(""));
    if (name.empty()) continue;
    // For comm "gnome-terminal-" and first argument "/usr/bin/gnome-terminal-server", the file
    // name is longer and starts with the name, so it replaces it.
    if (name.size() == kKernelNameLength) {
      // The kernel's name may be cut: the first argument's file name is the whole name when it
      // starts the same way.
      const std::string first = commandLine->substr(0, commandLine->find('\0'));
      const std::string fileName = fs::path(first).filename().string();
      if (fileName.size() > name.size() && fileName.starts_with(name)) name = fileName;
    }
    processes.emplace_back(*pid, std::move(name));
  }
  // Pairs compare by pid first, giving ascending process ids.
  std::sort(processes.begin(), processes.end());
  return processes;
}

std::vector<RunningApplication> ProcRunningApplications::runningApplications() const {
  std::vector<RunningApplication> applications;
  for (auto& [pid, application] : runningProcesses()) applications.push_back(std::move(application));
  return applications;
}

std::vector<std::pair<long, RunningApplication>> ProcRunningApplications::runningProcesses() const {
  std::vector<std::pair<long, RunningApplication>> processes;
  for (auto& [pid, name] : readProcesses()) {
    processes.emplace_back(pid, RunningApplication{std::nullopt, std::move(name), ActivationPolicy::Prohibited,
                                                   false, false});
  }
  return processes;
}

Observation ProcRunningApplications::observeRunningApplications(
    std::function<void(const RunningApplicationsChange&)> handler) {
  return watch_.observe(std::move(handler));
}

}  // namespace orvane::platform::host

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

std::optional<long> processId(const std::string& name) {
  long pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || end != name.data() + name.size() || name.empty() || pid <= 0) return std::nullopt;
  return pid;
}

}  // namespace

ProcRunningApplications::ProcRunningApplications(MainLoop& main, fs::path root, std::optional<uid_t> owner,
                                                 Ticks pollInterval)
    : main_(main), proc_(std::move(root) / "proc"), owner_(owner), pollInterval_(pollInterval), observers_(main) {}

ProcRunningApplications::~ProcRunningApplications() {
  if (pollTimer_) pollTimer_->invalidate();
}

uid_t ProcRunningApplications::currentUser() {
  return ::getuid();
}

std::vector<ProcRunningApplications::Process> ProcRunningApplications::readProcesses() const {
  std::vector<Process> processes;
  std::error_code error;
  fs::directory_iterator entries(proc_, error);
  if (error) return processes;
  for (const auto& entry : entries) {
    const auto pid = processId(entry.path().filename().string());
    if (!pid) continue;
    struct stat info {};
    if (::stat(entry.path().c_str(), &info) != 0) continue;
    if (owner_ && info.st_uid != *owner_) continue;
    // Kernel threads (and processes that are ending) have no command line.
    const auto commandLine = readSmallFile(entry.path() / "cmdline");
    if (!commandLine || commandLine->empty()) continue;
    std::string name = trimmedAscii(readSmallFile(entry.path() / "comm").value_or(""));
    if (name.empty()) continue;
    if (name.size() == kKernelNameLength) {
      // The kernel's name may be cut: the first argument's file name is the whole name when it
      // starts the same way.
      const std::string first = commandLine->substr(0, commandLine->find('\0'));
      const std::string fileName = fs::path(first).filename().string();
      if (fileName.size() > name.size() && fileName.starts_with(name)) name = fileName;
    }
    processes.emplace_back(*pid, std::move(name));
  }
  std::sort(processes.begin(), processes.end());
  return processes;
}

std::vector<RunningApplication> ProcRunningApplications::runningApplications() const {
  std::vector<RunningApplication> applications;
  for (auto& [pid, name] : readProcesses()) {
    applications.push_back({std::nullopt, std::move(name), ActivationPolicy::Prohibited, false, false});
  }
  return applications;
}

Observation ProcRunningApplications::observeRunningApplications(
    std::function<void(const RunningApplicationsChange&)> handler) {
  auto observation = observers_.add(std::move(handler));
  startPolling();
  return observation;
}

void ProcRunningApplications::startPolling() {
  if (pollTimer_ && pollTimer_->isValid()) return;
  lastSeen_ = readProcesses();
  pollTimer_ = main_.scheduleRepeating(pollInterval_, RunLoopMode::Common, [this](Timer& timer) {
    if (observers_.size() == 0) {
      timer.invalidate();
      return;
    }
    poll();
  });
}

void ProcRunningApplications::poll() {
  auto now = readProcesses();
  if (now == lastSeen_) return;
  lastSeen_ = std::move(now);
  observers_.notify({});
}

}  // namespace orvane::platform::host

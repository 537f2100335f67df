/*
 * Starts programs with posix_spawn in the caller's environment and gives each one a thread that
 * blocks in waitpid, then calls the exit handler on that thread. The threads are kept under mutex_
 * so the destructor can join them.
 */
#include "Platform/Host/PosixChildProcesses.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace orvane::platform::host {

PosixChildProcesses::~PosixChildProcesses() {
  // An exit handler may start another child (and so add a waiter) while we join.
  for (;;) {
    std::vector<std::thread> waiters;
    {
      std::lock_guard lock(mutex_);
      waiters.swap(waiters_);
    }
    if (waiters.empty()) break;
    for (auto& waiter : waiters) {
      // When a handler destroys this object, the destructor runs on that handler's waiter thread;
      // a thread cannot join itself, so that one is detached.
      if (waiter.get_id() == std::this_thread::get_id()) {
        waiter.detach();
      } else {
        waiter.join();
      }
    }
  }
}

std::int32_t PosixChildProcesses::currentProcessId() const {
  return static_cast<std::int32_t>(::getpid());
}

bool PosixChildProcesses::run(const std::string& executable, const std::vector<std::string>& arguments,
                              std::function<void(std::int32_t status)> onExit) {
  std::vector<std::string> argv{executable};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (auto& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);

  pid_t pid = 0;
  // On failure no waiter is added and onExit never runs.
  if (::posix_spawn(&pid, executable.c_str(), nullptr, nullptr, pointers.data(), environ) != 0) return false;

  std::lock_guard lock(mutex_);
  waiters_.emplace_back([pid, onExit = std::move(onExit)] {
    int status = 0;
    pid_t waited = 0;
    do {
      waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    std::int32_t result = -1;
    // A failed waitpid gives -1; a child ended by a signal reports the signal's number, so 9 may
    // be exit code 9 or SIGKILL.
    if (waited == pid) {
      if (WIFEXITED(status)) {
        result = WEXITSTATUS(status);
      } else if (WIFSIGNALED(status)) {
        result = WTERMSIG(status);
      }
    }
    if (onExit) onExit(result);
  });
  return true;
}

}  // namespace orvane::platform::host

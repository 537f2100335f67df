#include "SuiteLockHolder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace orvane::testing {

namespace {

enum ChildStatus { kReleased = 0, kCannotLock = 1, kNeverTold = 2, kCannotWrite = 3 };

bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The child: lock, say so, wait to be told, write, let go (by ending).
int holdLock(const std::filesystem::path& suiteFile, const std::optional<std::string>& replacement, int ready,
             int told) {
  const std::string lockPath = suiteFile.string() + ".lock";
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return kCannotLock;
  if (::write(ready, "x", 1) != 1) return kCannotLock;
  // Told when the parent closes its end.
  pollfd wait{told, POLLIN, 0};
  if (::poll(&wait, 1, SuiteLockHolder::kGiveUpSeconds * 1000) != 1) return kNeverTold;
  if (replacement) {
    std::string temporary = suiteFile.string() + ".tmp.XXXXXX";
    const int out = ::mkstemp(temporary.data());
    if (out < 0) return kCannotWrite;
    const bool written = writeAll(out, *replacement) && ::close(out) == 0;
    if (!written || ::rename(temporary.c_str(), suiteFile.c_str()) != 0) return kCannotWrite;
  }
  return kReleased;
}

}  // namespace

SuiteLockHolder::SuiteLockHolder(const std::filesystem::path& suiteFile, std::optional<std::string> replacement) {
  std::filesystem::create_directories(suiteFile.parent_path());
  int ready[2], tell[2];
  if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(tell, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  std::fflush(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("cannot fork");
  if (pid_ == 0) {
    // Only the parent's ends may stay open elsewhere: its closing `tell` is the word to let go.
    ::close(ready[0]);
    ::close(tell[1]);
    ::_exit(holdLock(suiteFile, replacement, ready[1], tell[0]));
  }
  ::close(ready[1]);
  ::close(tell[0]);
  tell_ = tell[1];
  char byte = 0;
  const ssize_t n = ::read(ready[0], &byte, 1);
  ::close(ready[0]);
  if (n != 1) {
    release();
    throw std::runtime_error("the lock holder could not take the lock");
  }
}

SuiteLockHolder::~SuiteLockHolder() {
  if (pid_ > 0) release();
}

bool SuiteLockHolder::release() {
  if (pid_ <= 0) return false;
  // Closing is the word (a write could meet a child that gave up, and a signal).
  if (tell_ >= 0) ::close(std::exchange(tell_, -1));
  int status = 0;
  const pid_t pid = std::exchange(pid_, -1);
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == kReleased;
}

}  // namespace orvane::testing

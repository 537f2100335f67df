#include "SuiteLockHolder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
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

bool readAll(int fd, void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, bytes + done, size - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Replaces the suite file through a temporary, as every writer does.
bool writeSuite(const std::filesystem::path& suiteFile, const std::string& text) {
  std::string temporary = suiteFile.string() + ".tmp.XXXXXX";
  const int out = ::mkstemp(temporary.data());
  if (out < 0) return false;
  const bool written = writeAll(out, text) && ::close(out) == 0;
  return written && ::rename(temporary.c_str(), suiteFile.c_str()) == 0;
}

// Closes every descriptor of the child's but standard input, output, error and `a` and `b`: a
// parent's end of another holder's pipes left open here would keep that holder's child from
// ever hearing its word.
void keepOnly(int a, int b) {
  const auto low = static_cast<unsigned>(std::min(a, b));
  const auto high = static_cast<unsigned>(std::max(a, b));
  if (low > 3) ::close_range(3, low - 1, 0);
  if (high > low + 1) ::close_range(low + 1, high - 1, 0);
  ::close_range(high + 1, ~0U, 0);
}

// The child: lock, say so, write what it is sent (saying so each time) until told to let go,
// write, let go (by ending). A message is a length (a std::uint32_t) and that many bytes; the
// end of the pipe is the word to let go.
int holdLock(const std::filesystem::path& suiteFile, const std::optional<std::string>& replacement, int ready,
             int told) {
  const std::string lockPath = suiteFile.string() + ".lock";
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return kCannotLock;
  if (::write(ready, "x", 1) != 1) return kCannotLock;
  for (;;) {
    pollfd wait{told, POLLIN, 0};
    if (::poll(&wait, 1, SuiteLockHolder::kGiveUpSeconds * 1000) != 1) return kNeverTold;
    std::uint32_t size = 0;
    const ssize_t n = ::read(told, &size, 1);
    if (n == 0) break;
    if (n != 1 || !readAll(told, reinterpret_cast<char*>(&size) + 1, sizeof size - 1)) return kCannotWrite;
    std::string text(size, '\0');
    if (!readAll(told, text.data(), text.size())) return kCannotWrite;
    if (!writeSuite(suiteFile, text) || ::write(ready, "w", 1) != 1) return kCannotWrite;
  }
  if (replacement && !writeSuite(suiteFile, *replacement)) return kCannotWrite;
  return kReleased;
}

}  // namespace

SuiteLockHolder::SuiteLockHolder(const std::filesystem::path& suiteFile, std::optional<std::string> replacement) {
  std::filesystem::create_directories(suiteFile.parent_path());
  int ready[2], tell[2];
  // `tell` is a socket pair so that a message to a child that gave up fails instead of raising SIGPIPE.
  if (::pipe2(ready, O_CLOEXEC) != 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, tell) != 0) {
    throw std::runtime_error("no pipe");
  }
  std::fflush(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("cannot fork");
  if (pid_ == 0) {
    // Only the parent's ends may stay open elsewhere: its closing `tell` is the word to let go.
    keepOnly(ready[1], tell[0]);
    ::_exit(holdLock(suiteFile, replacement, ready[1], tell[0]));
  }
  ::close(ready[1]);
  ::close(tell[0]);
  tell_ = tell[1];
  heard_ = ready[0];
  char byte = 0;
  const ssize_t n = ::read(heard_, &byte, 1);
  if (n != 1) {
    release();
    throw std::runtime_error("the lock holder could not take the lock");
  }
}

SuiteLockHolder::~SuiteLockHolder() {
  if (pid_ > 0) release();
}

bool SuiteLockHolder::write(const std::string& text) {
  if (pid_ <= 0 || tell_ < 0) return false;
  const auto size = static_cast<std::uint32_t>(text.size());
  std::string message(reinterpret_cast<const char*>(&size), sizeof size);
  message += text;
  for (std::size_t done = 0; done < message.size();) {
    const ssize_t n = ::send(tell_, message.data() + done, message.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  char byte = 0;
  return ::read(heard_, &byte, 1) == 1 && byte == 'w';
}

bool SuiteLockHolder::release() {
  if (pid_ <= 0) return false;
  // Closing is the word (a write could meet a child that gave up, and a signal).
  if (tell_ >= 0) ::close(std::exchange(tell_, -1));
  if (heard_ >= 0) ::close(std::exchange(heard_, -1));
  int status = 0;
  const pid_t pid = std::exchange(pid_, -1);
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == kReleased;
}

}  // namespace orvane::testing

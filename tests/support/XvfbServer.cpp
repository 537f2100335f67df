#include "XvfbServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace orvane::testing {

namespace {

// Starts Xvfb on :number and waits until it accepts connections. -1 when that display is taken
// (the server exits at once) or the server could not start.
pid_t startOn(int number, const std::string& geometry) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  const std::string display = ":" + std::to_string(number);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return -1;
  }
  if (pid == 0) {
    // A test program that dies (an abort, a sanitizer's report) takes its server with it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The server writes its display number to fd 3 once it is ready.
    ::dup2(fds[1], 3);
    const int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
    }
    std::vector<const char*> args{"Xvfb",      display.c_str(), "-screen", "0",          geometry.c_str(),
                                  "-nolisten", "tcp",           "-noreset", "-displayfd", "3",
                                  "+extension", "RANDR",        nullptr};
    ::execvp("Xvfb", const_cast<char* const*>(args.data()));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string got;
  char buffer[32];
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
    if (got.find('\n') != std::string::npos) break;
  }
  ::close(fds[0]);
  if (got.empty()) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

}  // namespace

XvfbServer::XvfbServer(std::string screenGeometry, int base) {
  for (int number = base; number < base + 200; ++number) {
    pid_ = startOn(number, screenGeometry);
    if (pid_ > 0) {
      name_ = ":" + std::to_string(number);
      return;
    }
  }
  throw std::runtime_error("could not start Xvfb");
}

XvfbServer::~XvfbServer() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

}  // namespace orvane::testing

#include "RoundTripRelay.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace orvane::testing {

namespace {

// The abstract socket of display `number` (where X clients look first on Linux), with its
// leading zero byte.
std::string abstractName(int number) {
  return std::string(1, '\0') + "/tmp/.X11-unix/X" + std::to_string(number);
}

sockaddr_un addressOf(const std::string& name, socklen_t& length) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, name.data(), name.size());
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
  return address;
}

// A connection to the X server of display `number`, as an X client makes it; -1 when none.
int connectToServer(int number) {
  for (const std::string& name : {abstractName(number), "/tmp/.X11-unix/X" + std::to_string(number)}) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // A path's name is the path itself, ended by its zero.
    socklen_t length = 0;
    const sockaddr_un address = addressOf(name[0] == '\0' ? name : name + '\0', length);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) return fd;
    ::close(fd);
  }
  return -1;
}

void setNonBlocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Reads what the socket holds now onto `into`; false once the other end closed or failed.
bool readAvailable(int fd, std::string& into, bool& got) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<std::size_t>(n));
      got = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

// Writes what the socket takes now from the front of `from`; false once it failed.
bool writeAvailable(int fd, std::string& from) {
  while (!from.empty()) {
    const ssize_t n = ::send(fd, from.data(), from.size(), MSG_NOSIGNAL);
    if (n > 0) {
      from.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
  return true;
}

std::string readSyscall(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buffer[256];
  const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
  ::close(fd);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

RoundTripRelay::RoundTripRelay(const std::string& serverDisplay)
    : serverDisplay_(serverDisplay), watched_(static_cast<pid_t>(::syscall(SYS_gettid))) {
  // Without the threads' system calls to read (a kernel without them), no wait could be seen.
  if (readSyscall("/proc/self/task/" + std::to_string(watched_) + "/syscall").empty()) return;
  // A number far from the test servers' (160 on), taken only where no X server runs or left
  // its lock; the abstract socket's bind is the claim.
  for (int number = 900; number < 1900 && listener_ < 0; ++number) {
    const std::string n = std::to_string(number);
    if (::access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) == 0 ||
        ::access(("/tmp/.X" + n + "-lock").c_str(), F_OK) == 0)
      continue;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    address_ = abstractName(number);
    socklen_t length = 0;
    const sockaddr_un address = addressOf(address_, length);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && ::listen(fd, 1) == 0) {
      listener_ = fd;
      name_ = ":" + n;
    } else {
      ::close(fd);
    }
  }
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (listener_ < 0 || wake_ < 0) {
    name_.clear();
    return;
  }
  thread_ = std::thread([this] { run(); });
}

RoundTripRelay::~RoundTripRelay() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
    thread_.join();
  }
  if (listener_ >= 0) ::close(listener_);
  if (wake_ >= 0) ::close(wake_);
}

bool RoundTripRelay::isClientEnd(int fd) const {
  sockaddr_un peer{};
  socklen_t length = sizeof peer;
  if (fd < 0 || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return false;
  return length == offsetof(sockaddr_un, sun_path) + address_.size() &&
         std::memcmp(peer.sun_path, address_.data(), address_.size()) == 0;
}

RoundTripRelay::ThreadState RoundTripRelay::watchedThread() {
  const std::string path = "/proc/self/task/" + std::to_string(watched_) + "/syscall";
  const std::string call = readSyscall(path);
  if (call.empty() || call.starts_with("running")) return ThreadState::Running;
  long number = -1;
  unsigned long fdsAddress = 0, count = 0;
  if (std::sscanf(call.c_str(), "%ld 0x%lx 0x%lx", &number, &fdsAddress, &count) != 3)
    return ThreadState::Other;
  bool polls = number == SYS_ppoll;
#ifdef SYS_poll
  polls = polls || number == SYS_poll;
#endif
  std::array<pollfd, 64> fds{};
  if (!polls || count == 0 || count > fds.size()) return ThreadState::Other;
  // The thread's own pollfd array, read through the kernel (it lives on the thread's stack).
  const iovec local{fds.data(), count * sizeof(pollfd)};
  const iovec remote{reinterpret_cast<void*>(fdsAddress), count * sizeof(pollfd)};
  if (::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) != static_cast<ssize_t>(local.iov_len))
    return ThreadState::Other;
  // Still in the same call (the array read is that call's).
  if (readSyscall(path) != call) return ThreadState::Running;
  bool ours = false, input = false, output = false;
  for (unsigned long i = 0; i < count; ++i) {
    if (!isClientEnd(fds[i].fd)) continue;
    ours = true;
    input = input || (fds[i].events & POLLIN) != 0;
    output = output || (fds[i].events & POLLOUT) != 0;
  }
  if (!ours) return ThreadState::Other;
  if (count > 1) return input ? ThreadState::LoopWaits : ThreadState::Other;
  if (output) return ThreadState::WaitsToWrite;
  return input ? ThreadState::WaitsForReply : ThreadState::Other;
}

void RoundTripRelay::run() {
  int client = -1, server = -1;
  std::string toServer, held, toClient;
  // Something was sent since the client's last wait (its connection set-up, at first).
  bool sentSinceWait = true;
  bool done = false;
  while (!done) {
    std::array<pollfd, 4> fds{};
    nfds_t count = 0;
    fds[count++] = {wake_, POLLIN, 0};
    fds[count++] = {listener_, POLLIN, 0};
    if (client >= 0) {
      fds[count++] = {client, static_cast<short>(POLLIN | (toClient.empty() ? 0 : POLLOUT)), 0};
      fds[count++] = {server, static_cast<short>(POLLIN | (toServer.empty() ? 0 : POLLOUT)), 0};
    }
    // While something is held, the watched thread is looked at often: a wait of it is what
    // releases it.
    const timespec soon{0, 50'000};
    if (::ppoll(fds.data(), count, held.empty() ? nullptr : &soon, nullptr) < 0 && errno != EINTR) break;
    if (fds[0].revents != 0) break;

    if ((fds[1].revents & POLLIN) != 0) {
      const int accepted = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (accepted >= 0 && client < 0 && server < 0) {
        const int number = std::atoi(serverDisplay_.c_str() + 1);
        server = connectToServer(number);
        if (server >= 0) {
          setNonBlocking(server);
          client = accepted;
          continue;
        }
      }
      // One connection only.
      if (accepted >= 0) ::close(accepted);
    }
    if (client < 0) continue;

    bool sent = false, got = false;
    if (!readAvailable(client, toServer, sent)) done = true;
    if (!readAvailable(server, held, got)) done = true;
    if (sent) sentSinceWait = true;
    if (!held.empty()) {
      const std::size_t before = held.size();  // held before the look: no reply to a later request
      switch (watchedThread()) {
        case ThreadState::WaitsForReply:
          // All it sent is here (it waits): one round trip for all of it.
          sent = false;
          if (!readAvailable(client, toServer, sent)) done = true;
          if (sent || sentSinceWait) roundTrips_.fetch_add(1, std::memory_order_acq_rel);
          sentSinceWait = false;
          toClient += held;
          held.clear();
          break;
        case ThreadState::LoopWaits:
          toClient.append(held, 0, before);
          held.erase(0, before);
          break;
        case ThreadState::WaitsToWrite:  // read above, or at the next turn
        case ThreadState::Running:
        case ThreadState::Other:
          break;
      }
    }
    if (!writeAvailable(server, toServer) || !writeAvailable(client, toClient)) done = true;
  }
  if (client >= 0) ::close(client);
  if (server >= 0) ::close(server);
  // What remains of a stop: the wake alone, until the destructor.
  if (done) {
    pollfd wake{wake_, POLLIN, 0};
    while (::poll(&wake, 1, -1) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace orvane::testing

#include "Platform/Desktop/SingleInstance.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace orvane::platform::desktop {

namespace {

// The socket's address; none when the path does not fit one.
std::optional<sockaddr_un> socketAddress(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

// Tells the running start, if it listens, that another one came.
void tellTheFirst(const std::filesystem::path& path) {
  const auto address = socketAddress(path);
  if (!address) return;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0) {
    constexpr char kMessage[] = "another start\n";
    [[maybe_unused]] const auto written = ::send(fd, kMessage, sizeof(kMessage) - 1, MSG_NOSIGNAL);
  }
  ::close(fd);
}

// A socket listening at the path, which only this user may reach; -1 when it cannot be made.
int listenAt(const std::filesystem::path& path) {
  const auto address = socketAddress(path);
  if (!address) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  // The lock is ours, so a socket file left behind by a crash can go.
  ::unlink(path.c_str());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 4) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::filesystem::path SingleInstance::defaultFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/')
    return runtime;
  // No session folder: a private one per user under the temporary directory.
  auto folder = std::filesystem::temp_directory_path() / ("orvane-" + std::to_string(::getuid()));
  ::mkdir(folder.c_str(), 0700);
  return folder;
}

SingleInstance::SingleInstance(std::filesystem::path folder) {
  if (folder.empty()) folder = defaultFolder();
  lock_ = folder / "orvane.lock";
  socket_ = folder / "orvane.socket";
  fd_ = ::open(lock_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    // Without a lock there is no telling; running twice beats not running at all.
    first_ = true;
    return;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd_);
    fd_ = -1;
    first_ = false;
    tellTheFirst(socket_);
    return;
  }
  first_ = true;
  server_ = listenAt(socket_);
  if (server_ < 0) return;
  connections_ = std::make_unique<QSocketNotifier>(server_, QSocketNotifier::Read);
  QObject::connect(connections_.get(), &QSocketNotifier::activated, connections_.get(), [this] {
    // Each connection is one start; what it says does not matter.
    for (int client; (client = ::accept4(server_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
      ::close(client);
      if (onAnother_) onAnother_();
    }
  });
}

SingleInstance::~SingleInstance() {
  connections_.reset();
  if (server_ >= 0) {
    ::close(server_);
    ::unlink(socket_.c_str());
  }
  if (fd_ >= 0) ::close(fd_);  // releases the lock
}

}  // namespace orvane::platform::desktop

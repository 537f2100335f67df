#include "Platform/Desktop/Linux/SingleInstance.h"

#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

namespace orvane::platform::desktop {

namespace fs = std::filesystem;

namespace {

// How long a later start keeps trying to reach a first start that holds the lock but does not
// listen yet (it takes the lock before it connects to the display).
constexpr auto kTellFor = std::chrono::seconds(3);
constexpr auto kTellRetry = std::chrono::milliseconds(50);
// How long the first start waits for a connection's line.
constexpr int kLineWaitMilliseconds = 3000;

// The address of a socket at the path; none when the path does not fit one.
std::optional<sockaddr_un> socketAddress(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

// One later start's connection, read until its line is whole, refused or late; it counts in
// `waiting` until then. A child of the listening socket's notifier, so that it goes with it.
class Connection final : public QObject {
 public:
  Connection(int fd, QObject* parent, std::size_t& waiting, std::function<void(InstanceRequest)> heard)
      : QObject(parent),
        fd_(fd),
        readable_(fd, QSocketNotifier::Read, this),
        waiting_(waiting),
        heard_(std::move(heard)) {
    ++waiting_;
    QObject::connect(&readable_, &QSocketNotifier::activated, this, [this] { read(); });
    QTimer::singleShot(kLineWaitMilliseconds, this, [this] { drop(); });
    read();
  }
  ~Connection() override {
    if (fd_ >= 0) ::close(fd_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Closes the connection at once; the object goes when the loop turns.
  void drop() {
    if (dropped_) return;
    dropped_ = true;
    --waiting_;
    readable_.setEnabled(false);
    ::close(fd_);
    fd_ = -1;
    deleteLater();
  }

 private:
  void read() {
    if (dropped_) return;
    for (;;) {
      char bytes[instance_message::kMaxLine];
      const ssize_t n = ::recv(fd_, bytes, instance_message::kMaxLine - received_.size(), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // more to come
      if (n <= 0) {
        // Closed (or broken) before a whole line came.
        drop();
        return;
      }
      received_.append(bytes, static_cast<std::size_t>(n));
      const auto reading = instance_message::read(received_);
      if (reading.status == instance_message::Reading::Status::incomplete) continue;
      drop();
      if (reading.status == instance_message::Reading::Status::request) heard_(reading.request);
      return;
    }
  }

  int fd_;
  QSocketNotifier readable_;
  std::size_t& waiting_;
  std::function<void(InstanceRequest)> heard_;
  std::string received_;
  bool dropped_ = false;
};

}  // namespace

bool SingleInstance::isPrivateFolder(const fs::path& folder) {
  struct stat facts {};
  if (::lstat(folder.c_str(), &facts) != 0) return false;
  return S_ISDIR(facts.st_mode) && facts.st_uid == ::geteuid() && (facts.st_mode & 0777) == 0700;
}

bool SingleInstance::claimPrivateFolder(const fs::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return isPrivateFolder(folder);
}

std::optional<fs::path> SingleInstance::defaultFolder(const host::EnvLookup& env, const fs::path& temporary) {
  // After su without "-" the variable still names the other user's folder: their lock there
  // would keep this user's Orvane from starting. The session's folder is never made here.
  if (auto runtime = env("XDG_RUNTIME_DIR"); runtime && fs::path(*runtime).is_absolute() && isPrivateFolder(*runtime)) {
    return fs::path(*runtime);
  }
  // Anyone may make a folder under the temporary directory first, or put a link there: it serves
  // only when it is the user's own and private.
  const fs::path shared = temporary / ("orvane-" + std::to_string(::geteuid()));
  if (claimPrivateFolder(shared)) return shared;
  // A fixed place of the user's own, so that every start of the session finds the same lock.
  if (auto state = host::xdgStateHome(env)) {
    std::error_code error;
    fs::create_directories(*state, error);
    const fs::path own = *state / "orvane";
    if (claimPrivateFolder(own)) return own;
  }
  return std::nullopt;
}

std::optional<fs::path> SingleInstance::defaultFolder() {
  std::error_code error;
  fs::path temporary = fs::temp_directory_path(error);
  if (error || temporary.empty()) temporary = "/tmp";
  return defaultFolder(host::processEnvironment, temporary);
}

bool SingleInstance::peerRunsAs(int socket, uid_t uid) {
  ucred credentials{};
  socklen_t length = sizeof(credentials);
  if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof(credentials)) {
    return false;
  }
  return credentials.uid == uid;
}

SingleInstance::SingleInstance(fs::path folder, InstanceRequest request) {
  if (folder.empty()) folder = defaultFolder().value_or(fs::path());
  if (folder.empty()) {
    // Nowhere safe to keep a lock: running twice beats not running at all.
    first_ = true;
    return;
  }
  lock_ = folder / "orvane.lock";
  socket_ = folder / "orvane.socket";
  fd_ = ::open(lock_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  struct stat facts {};
  if (fd_ >= 0 && (::fstat(fd_, &facts) != 0 || !S_ISREG(facts.st_mode))) {
    ::close(fd_);
    fd_ = -1;
  }
  if (fd_ < 0) {
    // Without a lock there is no telling; running twice beats not running at all.
    first_ = true;
    return;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd_);
    fd_ = -1;
    first_ = false;
    tell(request);
    return;
  }
  first_ = true;
}

void SingleInstance::tell(InstanceRequest request) const {
  const auto address = socketAddress(socket_);
  if (!address) return;
  const std::string line = instance_message::line(request);
  const auto deadline = std::chrono::steady_clock::now() + kTellFor;
  for (;;) {
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return;
    if (::connect(s, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0) {
      // One short line: far below what a socket buffers, so one send takes it all.
      (void)::send(s, line.data(), line.size(), MSG_NOSIGNAL);
      ::close(s);
      return;
    }
    const int error = errno;
    ::close(s);
    if ((error != ENOENT && error != ECONNREFUSED) || std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(kTellRetry);
  }
}

void SingleInstance::listen(std::function<void(InstanceRequest)> handler) {
  if (fd_ < 0 || server_ >= 0) return;
  const auto address = socketAddress(socket_);
  if (!address) return;
  handler_ = std::move(handler);
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (s < 0) return;
  // The lock is ours, so a socket file left behind by a crash can go.
  ::unlink(socket_.c_str());
  // The socket's file takes the socket's mode when bind makes it; a mode set by path afterwards
  // would follow whatever stands at the path by then. The private folder and the peer's user
  // guard it as well, so a kernel that refuses the mode changes nothing else.
  (void)::fchmod(s, 0600);
  if (::bind(s, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0 || ::listen(s, 8) != 0) {
    ::close(s);
    return;
  }
  server_ = s;
  connections_ = std::make_unique<QSocketNotifier>(server_, QSocketNotifier::Read);
  QObject::connect(connections_.get(), &QSocketNotifier::activated, connections_.get(), [this] { accept(); });
}

void SingleInstance::accept() {
  for (;;) {
    const int client = ::accept4(server_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // none left (or out of descriptors: the next connection tries again)
    }
    if (!peerRunsAs(client, ::geteuid())) {
      ::close(client);
      continue;
    }
    auto* connection = new Connection(client, connections_.get(), waiting_, [this](InstanceRequest request) {
      // From the event loop, not from inside this socket's notification: the request may open
      // a menu, whose loop runs until it closes.
      QTimer::singleShot(0, connections_.get(), [this, request] {
        if (handler_) handler_(request);
      });
    });
    // Each waiting connection holds a descriptor and a timer: beyond the cap, only a line that
    // came with the connection (as a later start sends it) is heard, and the rest goes at once.
    if (waiting_ > kMaxWaitingConnections) connection->drop();
  }
}

SingleInstance::~SingleInstance() {
  connections_.reset();  // and with it the open connections
  if (server_ >= 0) {
    ::close(server_);
    ::unlink(socket_.c_str());
  }
  if (fd_ >= 0) ::close(fd_);  // releases the lock
}

}  // namespace orvane::platform::desktop

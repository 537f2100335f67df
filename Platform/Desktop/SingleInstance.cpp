#include "Platform/Desktop/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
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

}  // namespace

bool SingleInstance::claimPrivateFolder(const fs::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat facts {};
  if (::lstat(folder.c_str(), &facts) != 0) return false;
  return S_ISDIR(facts.st_mode) && facts.st_uid == ::geteuid() && (facts.st_mode & 0777) == 0700;
}

std::optional<fs::path> SingleInstance::defaultFolder(const host::EnvLookup& env, const fs::path& temporary) {
  if (auto runtime = env("XDG_RUNTIME_DIR"); runtime && fs::path(*runtime).is_absolute()) return fs::path(*runtime);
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
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& path = socket_.native();
  if (path.size() >= sizeof(address.sun_path)) return;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const std::string line = instance_message::line(request);
  const auto deadline = std::chrono::steady_clock::now() + kTellFor;
  for (;;) {
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return;
    if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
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
  if (fd_ < 0 || server_) return;
  handler_ = std::move(handler);
  // The lock is ours, so a socket file left behind by a crash can go.
  QLocalServer::removeServer(QString::fromStdString(socket_.string()));
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* client = server_->nextPendingConnection()) {
      const auto drop = [client] {
        client->abort();
        client->deleteLater();
      };
      QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
      if (!peerRunsAs(static_cast<int>(client->socketDescriptor()), ::geteuid())) {
        drop();
        continue;
      }
      auto received = std::make_shared<std::string>();
      const auto consume = [this, client, received, drop] {
        if (received->size() >= instance_message::kMaxLine) return;
        const QByteArray bytes = client->read(static_cast<qint64>(instance_message::kMaxLine - received->size()));
        received->append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        const auto reading = instance_message::read(*received);
        if (reading.status == instance_message::Reading::Status::incomplete) return;
        drop();
        if (reading.status != instance_message::Reading::Status::request) return;
        // From the event loop, not from inside this socket's signal: the request may open a
        // menu, whose loop runs until it closes.
        QTimer::singleShot(0, server_.get(), [this, request = reading.request] {
          if (handler_) handler_(request);
        });
      };
      QObject::connect(client, &QLocalSocket::readyRead, client, consume);
      QTimer::singleShot(kLineWaitMilliseconds, client, drop);
      if (client->bytesAvailable() > 0) consume();
    }
  });
  server_->listen(QString::fromStdString(socket_.string()));
}

SingleInstance::~SingleInstance() {
  if (server_) {
    server_->close();
    server_.reset();
  }
  if (fd_ >= 0) ::close(fd_);  // releases the lock
}

}  // namespace orvane::platform::desktop

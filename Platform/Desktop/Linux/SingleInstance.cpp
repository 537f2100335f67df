#include "Platform/Desktop/Linux/SingleInstance.h"

#include <QBasicTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <QTimerEvent>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace orvane::platform::desktop {

namespace fs = std::filesystem;

namespace {

// How long a later start keeps trying to reach the copy that holds the lock: one that does not
// listen yet (it takes the lock before it connects to the display), or whose queue is full.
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

// What has come on a connection so far, read without waiting: `more` while the line is not
// whole and the connection is open; the request once a line of a known word came.
struct Received {
  bool more = false;
  std::optional<InstanceRequest> request;
};
Received readWithoutWaiting(int fd, std::string& received) {
  for (;;) {
    char bytes[instance_message::kMaxLine];
    const ssize_t n = ::recv(fd, bytes, instance_message::kMaxLine - received.size(), MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return {.more = true, .request = std::nullopt};
    if (n <= 0) return {};  // closed (or broken) before a whole line came
    received.append(bytes, static_cast<std::size_t>(n));
    const auto reading = instance_message::read(received);
    if (reading.status == instance_message::Reading::Status::incomplete) continue;
    if (reading.status != instance_message::Reading::Status::request) return {};
    return {.more = false, .request = reading.request};
  }
}

// One later start's connection whose line has not all come, read until it is whole, refused or
// late; it counts in `waiting` until then. A child of the listening socket's notifier, so that it
// goes with it, and its timer with it.
class Connection final : public QObject {
 public:
  Connection(int fd, std::string received, QObject* parent, std::size_t& waiting,
             std::function<void(InstanceRequest)> heard)
      : QObject(parent),
        fd_(fd),
        readable_(fd, QSocketNotifier::Read, this),
        waiting_(waiting),
        heard_(std::move(heard)),
        received_(std::move(received)) {
    ++waiting_;
    QObject::connect(&readable_, &QSocketNotifier::activated, this, [this] { read(); });
    late_.start(kLineWaitMilliseconds, this);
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
    late_.stop();
    ::close(fd_);
    fd_ = -1;
    deleteLater();
  }

 protected:
  void timerEvent(QTimerEvent*) override { drop(); }

 private:
  void read() {
    if (dropped_) return;
    const Received outcome = readWithoutWaiting(fd_, received_);
    if (outcome.more) return;
    drop();
    if (outcome.request) heard_(*outcome.request);
  }

  int fd_;
  QSocketNotifier readable_;
  QBasicTimer late_;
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

std::optional<fs::path> SingleInstance::sessionFolder(const host::EnvLookup& env) {
  // After su without "-" the variable still names the other user's folder: their lock there
  // would keep this user's Orvane from starting. The session's folder is never made here.
  if (auto runtime = env("XDG_RUNTIME_DIR"); runtime && fs::path(*runtime).is_absolute() && isPrivateFolder(*runtime)) {
    return fs::path(*runtime);
  }
  return std::nullopt;
}

std::vector<fs::path> SingleInstance::candidateFolders(const host::EnvLookup& env, const fs::path& temporary) {
  // Always in this order, so that two starts that see different folders still meet at the first
  // lock they share (a session's folder may appear between two starts).
  std::vector<fs::path> folders;
  if (auto runtime = sessionFolder(env)) folders.push_back(*runtime);
  // Anyone may make a folder under the temporary directory first, or put a link there: it serves
  // only when it is the user's own and private. It is made only when nothing before it serves.
  const fs::path shared = temporary / ("orvane-" + std::to_string(::geteuid()));
  if (folders.empty() ? claimPrivateFolder(shared) : isPrivateFolder(shared)) folders.push_back(shared);
  // A fixed place of the user's own, so that every start of the session finds the same lock.
  if (auto state = host::xdgStateHome(env)) {
    const fs::path own = *state / "orvane";
    if (folders.empty()) {
      std::error_code error;
      fs::create_directories(*state, error);
      if (claimPrivateFolder(own)) folders.push_back(own);
    } else if (isPrivateFolder(own)) {
      folders.push_back(own);
    }
  }
  return folders;
}

std::vector<fs::path> SingleInstance::candidateFolders() {
  std::error_code error;
  fs::path temporary = fs::temp_directory_path(error);
  if (error || temporary.empty()) temporary = "/tmp";
  return candidateFolders(host::processEnvironment, temporary);
}

bool SingleInstance::peerRunsAs(int socket, uid_t uid) {
  ucred credentials{};
  socklen_t length = sizeof(credentials);
  if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof(credentials)) {
    return false;
  }
  return credentials.uid == uid;
}

SingleInstance::SingleInstance(InstanceRequest request) : SingleInstance(candidateFolders(), request) {}

SingleInstance::SingleInstance(std::vector<fs::path> folders, InstanceRequest request) {
  const auto deadline = std::chrono::steady_clock::now() + kTellFor;
  for (;;) {
    const auto taken = takeLocks(folders);
    if (!taken) {
      // Also when no lock could be had anywhere: running twice beats not running at all.
      first_ = true;
      return;
    }
    first_ = false;
    switch (tell(*taken / "orvane.socket", request)) {
      case Telling::told:
        told_ = true;
        return;
      case Telling::failed:
        return;
      case Telling::notYet:
        // Not listening yet (it takes the lock before it connects to the display), its queue is
        // full, or the lock was another later start's for a moment, or the copy just ended:
        // all again, until the time is up.
        break;
    }
    if (std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(kTellRetry);
  }
}

std::optional<fs::path> SingleInstance::takeLocks(const std::vector<fs::path>& folders) {
  // Every start takes the locks in the same order and lets go of all of them at the first it
  // finds taken: two starts never each hold a lock the other needs, so one of them runs.
  std::vector<std::pair<dev_t, ino_t>> held;
  for (const fs::path& folder : folders) {
    const fs::path lock = folder / "orvane.lock";
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) continue;  // no lock to be had there
    struct stat facts {};
    if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode) ||
        std::find(held.begin(), held.end(), std::pair(facts.st_dev, facts.st_ino)) != held.end()) {
      // Not a lock file, or one held already under another name.
      ::close(fd);
      continue;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const bool taken = errno == EWOULDBLOCK;
      ::close(fd);
      if (!taken) continue;
      for (const int own : locks_) ::close(own);
      locks_.clear();
      folder_.clear();
      socket_.clear();
      return folder;
    }
    if (locks_.empty()) {
      folder_ = folder;
      socket_ = folder / "orvane.socket";
    }
    locks_.push_back(fd);
    held.emplace_back(facts.st_dev, facts.st_ino);
  }
  return std::nullopt;
}

SingleInstance::Telling SingleInstance::tell(const fs::path& socket, InstanceRequest request) {
  const auto address = socketAddress(socket);
  if (!address) return Telling::failed;
  // Nothing here waits: a copy that is stopped, or does not take connections, fills its queue,
  // and then a connect would wait for as long as it does.
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (s < 0) return Telling::failed;
  if (::connect(s, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
    const int error = errno;
    ::close(s);
    return error == ENOENT || error == ECONNREFUSED || error == EAGAIN ? Telling::notYet : Telling::failed;
  }
  // One short line: far below what a socket buffers, so one send takes it all.
  const std::string line = instance_message::line(request);
  const ssize_t sent = ::send(s, line.data(), line.size(), MSG_NOSIGNAL);
  const int error = errno;
  ::close(s);
  if (sent == static_cast<ssize_t>(line.size())) return Telling::told;
  // Closed before the line went (the copy ends, or dropped it unheard): again.
  return sent >= 0 || error == EPIPE || error == ECONNRESET || error == EAGAIN ? Telling::notYet : Telling::failed;
}

void SingleInstance::listen(std::function<void(InstanceRequest)> handler) {
  if (locks_.empty() || server_ >= 0) return;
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

void SingleInstance::heard(InstanceRequest request) {
  // From the event loop, not from inside this socket's notification: the request may open a
  // menu, whose loop runs until it closes.
  QTimer::singleShot(0, connections_.get(), [this, request] {
    if (handler_) handler_(request);
  });
}

void SingleInstance::accept() {
  // A few at a time: the queue refills as fast as others connect, and the rest of the program
  // (a signal to end, among others) waits while this runs.
  for (std::size_t taken = 0; taken < kAcceptsPerTurn; ++taken) {
    const int client = ::accept4(server_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // none left (or out of descriptors: the next turn tries again)
    }
    if (!peerRunsAs(client, ::geteuid())) {
      ::close(client);
      continue;
    }
    // Most connections bring their line, or close, before they are taken: only one whose line
    // is still to come is kept, with a descriptor and a timer, within the cap. Beyond it, only
    // a line that came with the connection (as a later start sends it) is heard.
    std::string received;
    const Received outcome = readWithoutWaiting(client, received);
    if (outcome.more && waiting_ < kMaxWaitingConnections) {
      new Connection(client, std::move(received), connections_.get(), waiting_,
                     [this](InstanceRequest request) { heard(request); });
      continue;
    }
    ::close(client);
    if (outcome.request) heard(*outcome.request);
  }
}

void SingleInstance::lendFolderToRuntimeLookups() const {
  if (folder_.empty() || sessionFolder(host::processEnvironment)) return;
  ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
}

SingleInstance::~SingleInstance() {
  connections_.reset();  // and with it the waiting connections
  if (server_ >= 0) {
    ::close(server_);
    ::unlink(socket_.c_str());
  }
  for (const int fd : locks_) ::close(fd);  // releases the locks
}

}  // namespace orvane::platform::desktop
